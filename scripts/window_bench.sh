#!/usr/bin/env bash
# The window benchmark: tours every level in a real window (Xvfb with Mesa's software OpenGL),
# every frame drawn and presented, and prints per level the median and worst frame beside the
# floor, the worst frame of the switch, pixels and draw calls per frame and the peak memory.
#
#   scripts/window_bench.sh [--build DIR] [--cores LIST] [--xvfb-cores LIST] [--repeat N] [--size WxH]
#                           [--idle S] [--compare] [--no-vsync] [-- ARGS]
#
# --cores pins the run with taskset (default 3-6: four cores); window figures move with the
# machine's load, so repeat (--repeat) and give the cores and load with every figure.
# --xvfb-cores pins the X server (and xvfb-run) to cores of its own (default: not pinned, so it
# runs wherever the system puts it); with a one-core run it keeps the X server's copy of each
# presented frame off the game's core, as a display's compositor would be.
# --no-vsync presents without waiting for the display's refresh (the game waits for it, and under
# Xvfb presenting then holds a frame to a 60 Hz tick): the frames then show what drawing costs,
# also where it takes less than a refresh.
# --idle S measures the CPU use of each level left alone for S seconds instead.
# --compare draws each level's frame with and without the renderer's pixel savings and compares the
# pixels, allowing a step of colour per layer drawn otherwise over a pixel (it exits 4 when a pixel
# is further off, and names the worst pixel and its layers).
# Installs Xvfb and Mesa's GL drivers when they are missing (Debian).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
cores="3-6"
xcores=""
vsync=()
repeat=1
size="1920x1080"
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --xvfb-cores) xcores="$2"; shift 2 ;;
    --repeat) repeat="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --idle) extra+=(--idle "$2"); shift 2 ;;
    --compare) extra+=(--compare); shift ;;
    --no-vsync) vsync=(SDL_RENDER_VSYNC=0); shift ;;
    --) shift; extra+=("$@"); break ;;
    *) echo "usage: $0 [--build DIR] [--cores LIST] [--xvfb-cores LIST] [--repeat N] [--size WxH] [--idle S] [--compare] [--no-vsync] [-- ARGS]" >&2; exit 2 ;;
  esac
done

case "$repeat" in
  '' | *[!0-9]*) repeat_ok=0 ;;
  *) repeat_ok=$(( 10#$repeat >= 1 )) ;;
esac
if [ "$repeat_ok" != 1 ]; then
  echo "$0: --repeat takes a number of runs (1 or more), not '$repeat'" >&2; exit 2
fi
repeat=$(( 10#$repeat ))
xpin=()
if [ -n "$xcores" ]; then
  if ! taskset -c "$xcores" true 2> /dev/null; then
    echo "$0: --xvfb-cores takes a list of this machine's cores (as taskset -c does), not '$xcores'" >&2; exit 2
  fi
  xpin=(taskset -c "$xcores")
fi

need=()
command -v xvfb-run > /dev/null || need+=(xvfb xauth)
dpkg-query -W -f='${Status}' libgl1-mesa-dri 2>/dev/null | grep -q "install ok installed" || need+=(libgl1-mesa-dri)
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${need[@]}"
fi

bench="$build/cct_window_bench"
if [ ! -x "$bench" ]; then
  echo "$bench is missing: build first (cmake --build $build --target cct_window_bench)" >&2
  exit 1
fi
w="${size%x*}"; h="${size#*x}"
# Every run is made even when one before it failed (a run under heavy load may show a picture that
# was not ready and exit 3); each run's exit code is reported, and the script exits with the first
# non-zero one.
codes=()
status=0
for i in $(seq 1 "$repeat"); do
  echo "## run $i of $repeat: cores $cores, X server on ${xcores:-any core}, ${vsync[*]:+presenting without vsync, }$(nproc --all) on the machine, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  # Software GL (llvmpipe) on the pinned cores; no sound device is needed.
  code=0
  env "${vsync[@]}" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
    "${xpin[@]}" xvfb-run -a -s "-screen 0 ${w}x${h}x24" taskset -c "$cores" "$bench" --size "$size" "${extra[@]}" || code=$?
  echo "## run $i of $repeat exited $code, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  codes+=("$code")
  if [ "$status" -eq 0 ]; then status=$code; fi
done
if [ "$repeat" -gt 1 ]; then echo "## exit codes of the $repeat runs: ${codes[*]}"; fi
exit "$status"
