#!/usr/bin/env bash
# Builds the browser version of the game and serves it on this machine.
#
#   ./scripts/web.sh                 build (no threads: runs in any browser) and serve on localhost
#   ./scripts/web.sh --threads       the threaded build (needs cross-origin isolation, which the
#                                    server here sends; a host must send the same two headers)
#   ./scripts/web.sh --build-only    build, print the folder, and stop
#   ./scripts/web.sh --port N        serve on port N (default 8018)
#
# The page is build-web/ (build-web-threads/ with --threads): copy that folder to any web host.
set -euo pipefail
cd "$(dirname "$0")/.."
threads=OFF
serve=1
port=8018
while [ $# -gt 0 ]; do
  case "$1" in
    --threads) threads=ON ;;
    --build-only) serve=0 ;;
    --port) port=$2; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
deps=()
[ "$threads" = ON ] && deps=(--threads)
prefix=$(scripts/web-deps.sh "${deps[@]}" | tail -n 1)
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
out=build-web
[ "$threads" = ON ] && out=build-web-threads
jobs=$(nproc)
# Configured again when the libraries' folder changed (new versions).
if [ ! -f "$out/CMakeCache.txt" ] || ! grep -qxF "CCT_SDL_PREFIX:PATH=$prefix" "$out/CMakeCache.txt"; then
  emcmake cmake -S web -B "$out" -DCMAKE_BUILD_TYPE=Release -DCCT_SDL_PREFIX="$prefix" -DCCT_WEB_THREADS="$threads" >/dev/null
fi
cmake --build "$out" -j"$jobs"
if [ "$serve" = 0 ]; then
  echo "$out"
  exit 0
fi
exec python3 scripts/web-serve.py "$out" "$port"
