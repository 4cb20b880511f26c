#!/usr/bin/env bash
# Sets up the machine, builds the game and starts it. Arguments go to the game (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target car-care-town
exec build/car-care-town "$@"
