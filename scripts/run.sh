#!/usr/bin/env bash
# Installs the build dependencies, builds Tickvale and starts it.
# Extra arguments go to the program (for example --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTICKVALE_BENCH=OFF
cmake --build build-release -j"$(nproc)" --target Tickvale tickvale-cli tickvale-handheld
exec build-release/bin/Tickvale "$@"
