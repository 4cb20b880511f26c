#!/usr/bin/env bash
# Sets up the machine, builds the game twice (normal, and with the address and undefined-behaviour
# sanitizers), warnings as errors, checks the formatting, and runs every test: the settings fuzzer
# for a minute, unit tests, end-to-end driver scripts, and the monkey; then builds the browser
# version and runs the browser tests (CCT_SKIP_WEB=1 leaves those out; CCT_WEB_THREADS=1 adds the
# threaded browser build and its tests, which cost a second set of browser libraries).
# scripts/quick-test.sh is the short check while working.
#
# Each step prints a line "== test.sh: STEP  M:SS ok|FAILED" when it ends, and the last lines list
# them all with the whole time. The browser part runs beside the rest from the start (its log is
# build-logs/web.log, printed at the end): it waits on the network and uses mostly one core at a
# time in parts where the builds and tests leave room.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
started=$(date +%s)
mkdir -p build-logs
steps=build-logs/steps.txt
: >"$steps"

# step NAME COMMAND...: runs the command and notes how long it took and whether it passed.
step() {
  local name=$1 rc=0 t0 secs line
  shift
  t0=$(date +%s)
  "$@" || rc=$?
  secs=$(($(date +%s) - t0))
  line=$(printf '%-22s %3d:%02d %s' "$name" $((secs / 60)) $((secs % 60)) "$([ "$rc" = 0 ] && echo ok || echo FAILED)")
  echo "== test.sh: $line"
  echo "$line" >>"$steps"
  return "$rc"
}

# The background parts run in their own process groups, which end with the script.
background=()
stop_background() {
  local p
  for p in "${background[@]}"; do kill -- "-$p" 2>/dev/null || true; done
}
trap stop_background EXIT

step setup scripts/setup.sh

quiet() { "$@" >/dev/null; }  # the folder the command prints last is not needed here
web_part() {
  local rc=0
  export CCT_NO_PROMPT=1  # in the background no one can answer sudo (web-deps.sh)
  step "browser libraries" quiet scripts/web-deps.sh || return 1
  step "browser build" quiet scripts/web.sh --build-only || return 1
  step "browser tests" scripts/web-test.sh || rc=1
  if [ "${CCT_WEB_THREADS:-0}" = 1 ]; then
    step "threaded browser libs" quiet scripts/web-deps.sh --threads || return 1
    step "threaded browser" scripts/web-test.sh --threads || rc=1
  fi
  return $rc
}
web_pid=""
if [ "${CCT_SKIP_WEB:-0}" != 1 ]; then
  # The browser part runs in the background, where a password prompt would stop it: without root
  # its Debian packages are installed here first, where sudo can ask (as root, as in CI, the
  # background part installs them beside the builds).
  if [ "$(id -u)" -ne 0 ]; then step "browser packages" scripts/web-deps.sh --packages || true; fi
  set -m
  web_part >build-logs/web.log 2>&1 </dev/null &
  web_pid=$!
  set +m
  background+=("$web_pid")
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCCT_WERROR=ON >/dev/null
step "normal build" cmake --build build -j"$jobs"
# The sanitizer build is a Debug build with light optimisation (see CMakeLists.txt).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCCT_SANITIZE=ON -DCCT_BENCH=OFF -DCCT_WERROR=ON >/dev/null
step "sanitizer build" cmake --build build-asan -j"$jobs"
status=0
# The sources follow .clang-format (scripts/format-check.sh --fix rewrites the ones that do not).
step "format check" scripts/format-check.sh || status=1
# The settings store's reader and salvage under libFuzzer and the sanitizers, for a minute
# (CCT_FUZZ_SECONDS changes how long; the README says how to run it longer).
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCCT_FUZZ=ON \
  -DCCT_SANITIZE=ON -DCCT_TESTS=OFF -DCCT_BENCH=OFF >/dev/null
step "fuzz build" cmake --build build-fuzz -j"$jobs" --target settings_fuzz
mkdir -p build-fuzz/corpus/settings
fuzz() {
  echo "Fuzzing the settings reader for ${CCT_FUZZ_SECONDS:-60} s"
  if build-fuzz/settings_fuzz -max_total_time="${CCT_FUZZ_SECONDS:-60}" -close_fd_mask=2 -print_final_stats=1 \
      -artifact_prefix=build-fuzz/ build-fuzz/corpus/settings fuzz/corpus/settings >build-fuzz/settings_fuzz.log 2>&1; then
    grep -E '^Done ' build-fuzz/settings_fuzz.log || true
  else
    echo "settings_fuzz FAILED (input kept in build-fuzz/):"; tail -40 build-fuzz/settings_fuzz.log; return 1
  fi
}
step fuzzing fuzz || status=1
step "normal tests" ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600 || status=1
step "sanitizer tests" ctest --test-dir build-asan -j"$jobs" -L 'unit|sanitize' --output-on-failure --timeout 1200 ||
  status=1
if [ -n "$web_pid" ]; then
  web_rc=0
  wait "$web_pid" || web_rc=$?
  echo "---- the browser part (build-logs/web.log) ----"
  cat build-logs/web.log
  [ "$web_rc" = 0 ] || { echo "the browser part FAILED"; status=1; }
fi
background=()
secs=$(($(date +%s) - started))
echo "---- test.sh steps (the browser part ran beside the others) ----"
cat "$steps"
printf '%-22s %3d:%02d %s\n' "whole run" $((secs / 60)) $((secs % 60)) "$([ "$status" = 0 ] && echo ok || echo FAILED)"
exit $status
