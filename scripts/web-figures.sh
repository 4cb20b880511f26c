#!/usr/bin/env bash
# Builds the browser version (no threads, or --threads) and measures its figures in headless
# Chromium (bench/web_figures.js): the download, the first drawn frame, and per level and page size
# the longest frame of a level switch and the mean frame work.
#
#   scripts/web-figures.sh [--threads] [--first-frame] [WxH ...]   (default sizes 1280x800 and 2360x1640)
#
# --first-frame measures the download and the first drawn frame only.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-driver.sh
threads=()
if [ "${1:-}" = --threads ]; then
  threads=(--threads)
  shift
fi
first=()
if [ "${1:-}" = --first-frame ]; then
  first=(--first-frame)
  shift
fi
cct_web_prepare "${threads[@]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc --all) cores ($(nproc) for this run)"
exec node bench/web_figures.js "${first[@]}" "$out" "$@"
