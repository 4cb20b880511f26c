#!/usr/bin/env bash
# The short check while working: builds the normal build (warnings as errors) and runs the unit
# tests and a few end-to-end scripts that touch every layer (CTest labels unit and quick); well
# under a minute once built. scripts/test.sh is the full check (both builds, every script).
# Extra arguments go to ctest (e.g. -R Wash).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCCT_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" -L 'unit|quick' --output-on-failure --timeout 300 "$@"
