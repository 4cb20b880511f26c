#!/usr/bin/env bash
# Installs what the browser build and its tests need on a Debian machine, and builds SDL2, SDL2_image
# and SDL2_mixer for the browser from Debian's own source packages.
#
# The compiler's bundled library ports would be fetched from outside the package registries, so the
# libraries are built here instead: their Debian sources come through a private source list (the
# machine's own apt sources are not changed) and are compiled with the browser compiler. The result
# is kept outside the clone, under ${XDG_CACHE_HOME:-~/.cache}/car-care-town/web-sdl/, keyed by the
# compiler's and the packages' versions, so only the first build on a machine pays for it.
#
#   scripts/web-deps.sh              the libraries without threads (for the default build)
#   scripts/web-deps.sh --threads    a second set compiled with -pthread, for the threaded build
#   scripts/web-deps.sh --packages   only the Debian packages (sudo may ask for a password)
#
# Prints the install prefix (include/ and lib/) as its last line. With CCT_NO_PROMPT=1 (where no
# one can answer, as in test.sh's background part) sudo never asks: without root or a password
# sudo remembers, missing packages stop it with a message saying what to run first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
threads=0
packages_only=0
case "${1:-}" in
  "") ;;
  --threads) threads=1 ;;
  --packages) packages_only=1 ;;
  *) echo "web-deps.sh: unknown option $1 (--threads, --packages or nothing)" >&2; exit 2 ;;
esac

packages=(emscripten chromium dpkg-dev cmake make python3 ca-certificates)
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come with a node that is not Debian's; only ask for it when there is none at all.
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if [ "${CCT_NO_PROMPT:-0}" = 1 ]; then sudo=(sudo -n); else sudo=(sudo); fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2; }; then
    if [ "${CCT_NO_PROMPT:-0}" = 1 ] && [ ${#sudo[@]} -gt 0 ]; then
      echo "web-deps.sh: installing ${missing[*]} needs root, and sudo may not ask for a password here;" \
        "run scripts/web-deps.sh --packages in a terminal first" >&2
    fi
    exit 1
  fi
fi
if [ "$packages_only" = 1 ]; then exit 0; fi

# The library versions come from the machine's own Debian packages, so browser and desktop agree.
ver() { apt-cache policy "$1" | awk '/Candidate:/ {print $2}'; }
emver=$(dpkg-query -W -f='${Version}' emscripten)
v_sdl=$(ver libsdl2-dev); v_img=$(ver libsdl2-image-dev); v_mix=$(ver libsdl2-mixer-dev)
key=$(printf '%s\n' "$emver" "$v_sdl" "$v_img" "$v_mix" "$(sha256sum "$0" | cut -c1-16)" | sha256sum | cut -c1-16)
[ "$threads" = 1 ] && key="$key-threads"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/car-care-town/web-sdl"
prefix="$cache/$key"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi

jobs=$(nproc)
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src" "$prefix"

# A private source list that names the same mirrors as the machine's binary lists.
srclist="$work/apt/sources.list"
: >"$srclist"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^deb \(\[[^]]*\] \)\?\(http[^ ]*debian[^ ]*\) \([^ ]*\) \(.*\)$/deb-src \1\2 \3 \4/p' "$f" >>"$srclist"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk -v out="$srclist" '
    function flush() { if (uris != "" && types ~ /deb/ && uris ~ /debian/) {
        n = split(suites, s, " "); for (i = 1; i <= n; i++)
          print "deb-src " (signed != "" ? "[signed-by=" signed "] " : "") uris " " s[i] " " comps >> out }
      types = uris = suites = comps = signed = "" }
    /^[ \t]*$/ { flush(); next }
    /^Types:/ { types = $2 } /^URIs:/ { uris = $2 } /^Suites:/ { $1 = ""; suites = substr($0, 2) }
    /^Components:/ { $1 = ""; comps = substr($0, 2) } /^Signed-By:/ { signed = $2 }
    END { flush() }' "$f"
done
[ -s "$srclist" ] || { echo "web-deps: no Debian mirror found in the apt sources" >&2; exit 1; }
aptopts=(-o "Dir::Etc::SourceList=$srclist" -o "Dir::Etc::SourceParts=/nonexistent"
         -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o "APT::Sandbox::User=root")
echo "Fetching the SDL source packages (private source list)" >&2
apt-get "${aptopts[@]}" update -qq >&2
(cd "$work/src" && apt-get "${aptopts[@]}" source -qq "libsdl2=$v_sdl" "libsdl2-image=$v_img" "libsdl2-mixer=$v_mix" >&2)

srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1; }
sdl=$(srcdir libsdl2); img=$(srcdir libsdl2-image); mix=$(srcdir libsdl2-mixer)
[ -n "$sdl" ] && [ -n "$img" ] && [ -n "$mix" ] || { echo "web-deps: a source package is missing" >&2; exit 1; }

# The compiler's JavaScript tools need Debian's node modules, whichever node comes first on PATH.
export NODE_PATH="/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}"
flags="-O2 -fexceptions"
pthreads=OFF
if [ "$threads" = 1 ]; then
  # Every object of a threaded page must be built for shared memory (atomics), SDL's own threads included.
  flags="$flags -pthread"
  pthreads=ON
fi
build() {  # name srcdir cmake-args...
  local name=$1 src=$2; shift 2
  echo "Building $name for the browser" >&2
  emcmake cmake -S "$src" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_C_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j"$jobs" >>"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; exit 1; }
}
build SDL2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=$pthreads
build SDL2_image "$img" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
build SDL2_mixer "$mix" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
touch "$prefix/.done"
rm -rf "$work"
echo "$prefix"
