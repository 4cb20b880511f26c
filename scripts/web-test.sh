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
driver_version=22.15.0
build=(--build-only)
if [ "${1:-}" = --threads ]; then
  build+=(--threads)
  shift
fi
out=$(scripts/web.sh "${build[@]}" | tail -n 1)
mods="${XDG_CACHE_HOME:-$HOME/.cache}/car-care-town/puppeteer-core-$driver_version"
if [ ! -f "$mods/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$mods"
  printf '{"name":"cct-browser-tests","private":true}\n' >"$mods/package.json"
  (cd "$mods" && npm install --no-audit --no-fund --save-exact "puppeteer-core@$driver_version" >/dev/null)
fi
export NODE_PATH="$mods/node_modules"
exec node tests/web/run.js "$out" "$@"
