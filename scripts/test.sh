#!/usr/bin/env bash
# Sets up the machine, builds the game twice (normal, and with the address and undefined-behaviour
# sanitizers), warnings as errors, and runs every test: unit tests, end-to-end driver scripts, and
# the monkey. scripts/quick-test.sh is the short check while working.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCCT_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCCT_SANITIZE=ON -DCCT_BENCH=OFF -DCCT_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
status=0
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600 || status=1
ctest --test-dir build-asan -j"$jobs" -L 'unit|sanitize' --output-on-failure --timeout 1200 || status=1
exit $status
