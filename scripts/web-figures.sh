#!/usr/bin/env bash
# Builds the browser version (no threads, or --threads) and measures its figures in headless
# Chromium (bench/web_figures.js): the download, the first drawn frame, and per level and page size
# the longest frame of a level switch and the mean frame work.
#
#   scripts/web-figures.sh [--threads] [--first-frame] [--runs N] [--long MS] [--levels A,B] [WxH ...]
#   (default sizes 1280x800 and 2360x1640)
#
# --first-frame measures the download and the first drawn frame only; --runs N plays every
# switch N times at each size; --long MS logs the parts of every frame over MS (default 40).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-driver.sh
threads=()
if [ "${1:-}" = --threads ]; then
  threads=(--threads)
  shift
fi
opts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --first-frame) opts+=("$1") ;;
    --runs|--long|--levels)
      if [ $# -lt 2 ] || [ -z "$2" ] || [ "${2#--}" != "$2" ]; then
        echo "$0: $1 needs a value (--runs N, --long MS, --levels A,B,...)" >&2; exit 2
      fi
      case "$1" in
        --runs|--long) case "$2" in *[!0-9]*) echo "$0: $1 takes a whole number, not '$2'" >&2; exit 2 ;; esac ;;
      esac
      opts+=("$1" "$2"); shift ;;
    *) break ;;
  esac
  shift
done
cct_web_prepare "${threads[@]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc --all) cores ($(nproc) for this run)"
exec node bench/web_figures.js "${opts[@]}" "$out" "$@"
