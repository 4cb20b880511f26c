#!/usr/bin/env bash
# Builds the browser version (no threads, or --threads) and measures its figures in headless
# Chromium (bench/web_figures.js): the download, the first drawn frame, and per level and page size
# the longest frame of a level switch and the mean frame work.
#
#   scripts/web-figures.sh [--threads] [WxH ...]      (default sizes 1280x800 and 2360x1640)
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
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc --all) cores ($(nproc) for this run)"
NODE_PATH="$mods/node_modules" exec node bench/web_figures.js "$out" "$@"
