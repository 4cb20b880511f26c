#!/usr/bin/env bash
# The repair levels of a breakdown, reached with `goto` in a real window (Xvfb): there the
# pictures are rasterised on worker threads and the fader's cover stays on until they are ready,
# which takes longer than the headless runs ever wait. Skips (77) where there is no Xvfb.
set -u
game=$1
command -v xvfb-run > /dev/null || { echo "xvfb-run is not installed: skipped"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat > "$dir/script.txt" <<'SCRIPT'
until level Start 10
goto STOKapot
expect level STOKapot
until touch on 5
until target @C_Button:backRoad 5
tap @C_Button:backRoad
until level Road 5
until level Map 60
goto WheelChange
expect level WheelChange
until touch on 5
SCRIPT
mkdir -p "$dir/save"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$game" --size 1920x1080 --save-dir "$dir/save" --script "$dir/script.txt"
