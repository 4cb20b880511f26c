#!/usr/bin/env bash
# Sets up the machine, builds the game twice (normal, and with the address and undefined-behaviour
# sanitizers), warnings as errors, checks the formatting, and runs every test: the settings fuzzer
# for a minute, unit tests, end-to-end driver scripts, and the monkey; then builds the browser
# version and runs the browser tests (CCT_SKIP_WEB=1 leaves those out; CCT_WEB_THREADS=1 adds the
# threaded browser build and its tests, which cost a second set of browser libraries).
# scripts/quick-test.sh is the short check while working.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCCT_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCCT_SANITIZE=ON -DCCT_BENCH=OFF -DCCT_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
status=0
# The sources follow .clang-format (scripts/format-check.sh --fix rewrites the ones that do not).
scripts/format-check.sh || status=1
# The settings store's reader and salvage under libFuzzer and the sanitizers, for a minute
# (CCT_FUZZ_SECONDS changes how long; the README says how to run it longer).
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCCT_FUZZ=ON \
  -DCCT_SANITIZE=ON -DCCT_TESTS=OFF -DCCT_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target settings_fuzz
mkdir -p build-fuzz/corpus/settings
echo "Fuzzing the settings reader for ${CCT_FUZZ_SECONDS:-60} s"
if build-fuzz/settings_fuzz -max_total_time="${CCT_FUZZ_SECONDS:-60}" -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/ build-fuzz/corpus/settings fuzz/corpus/settings >build-fuzz/settings_fuzz.log 2>&1; then
  grep -E '^Done ' build-fuzz/settings_fuzz.log || true
else
  echo "settings_fuzz FAILED (input kept in build-fuzz/):"; tail -40 build-fuzz/settings_fuzz.log; status=1
fi
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600 || status=1
ctest --test-dir build-asan -j"$jobs" -L 'unit|sanitize' --output-on-failure --timeout 1200 || status=1
if [ "${CCT_SKIP_WEB:-0}" != 1 ]; then
  scripts/web-test.sh || status=1
  if [ "${CCT_WEB_THREADS:-0}" = 1 ]; then
    scripts/web-test.sh --threads || status=1
  fi
fi
exit $status
