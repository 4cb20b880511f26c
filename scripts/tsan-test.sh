#!/usr/bin/env bash
# The thread-sanitizer build (build-tsan, -DCCT_TSAN=ON) and what runs in it: the unit tests, the
# driver scripts and the short monkey (headless: the tune worker and the services stand-in's thread),
# and with --window a tour of every level in a real window under Xvfb (the picture workers, the
# paint shop's job and the sound device's thread as well). Any report of the sanitizer fails the
# run. Not part of test.sh: on two cores it would take that past its time.
#
#   scripts/tsan-test.sh [--window] [-- CTEST ARGS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
window=0
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --window) window=1; shift ;;
    --) shift; extra+=("$@"); break ;;
    *) echo "usage: $0 [--window] [-- CTEST ARGS]" >&2; exit 2 ;;
  esac
done
jobs=${JOBS:-$(nproc)}
./scripts/setup.sh
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCCT_TSAN=ON -DCCT_WERROR=ON >/dev/null
cmake --build build-tsan -j"$jobs"
# The child with purpose (a minute in the normal build) takes over half an hour in this one.
ctest --test-dir build-tsan -j"$jobs" -LE layers -E '^monkey_purpose_20000$' --output-on-failure \
  --timeout 1800 "${extra[@]}"
if [ "$window" = 1 ]; then
  # The bench's sound device plays nothing, but its thread pulls the mix all the same.
  ./scripts/window_bench.sh --build build-tsan --size 1280x720 -- --seconds 2
fi
