#!/usr/bin/env bash
# Installs the build dependencies, builds everything and runs every test.
# TICKVALE_SANITIZE=ON builds with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
sanitize="${TICKVALE_SANITIZE:-OFF}"
build="build-test"
[ "$sanitize" = "ON" ] && build="build-asan"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTICKVALE_SANITIZE="$sanitize"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
