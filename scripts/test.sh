#!/usr/bin/env bash
# Installs the build dependencies, builds everything and runs every test.
# TICKVALE_SANITIZE=ON builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# LibreOffice Calc, only for the tests: tst_spreadsheets opens the CSV and .xlsx files with it
# (a few minutes to install; without it the test skips its part and says so).
if ! command -v soffice >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        libreoffice-calc-nogui ||
        echo "LibreOffice could not be installed: tst_spreadsheets skips its part" >&2
fi
sanitize="${TICKVALE_SANITIZE:-OFF}"
build="build-test"
[ "$sanitize" = "ON" ] && build="build-asan"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTICKVALE_SANITIZE="$sanitize"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
