#!/usr/bin/env bash
# Builds the browser version and runs the browser tests (tests/web/run.js) in headless Chromium.
# The test driver (puppeteer-core, pinned) is installed from npm into the cache folder outside
# the clone, once per version. Ends with the runner's line "N passed, N failed".
#
#   scripts/web-test.sh [SCRIPT.txt ...]             the default build (no threads)
#   scripts/web-test.sh --threads [SCRIPT.txt ...]   the threaded build, which also checks that its
#                                                    worker threads run in the isolated page
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-driver.sh
threads=()
if [ "${1:-}" = --threads ]; then
  threads=(--threads)
  shift
fi
cct_web_prepare "${threads[@]}"
exec node tests/web/run.js "${threads[@]}" "$out" "$@"
