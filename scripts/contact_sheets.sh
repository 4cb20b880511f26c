#!/usr/bin/env bash
# Photographs every level at the five screen shapes the game is laid out for and puts one contact
# sheet per shape in docs/shapes/, and the README's thumbnail of each level (its 16:9 photograph,
# 384 x 216) in docs/screenshots/ (needs ImageMagick: apt-get install imagemagick).
#   scripts/contact_sheets.sh [GAME] [OUT_DIR] [THUMB_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$here/build/car-care-town}
out=${2:-$here/docs/shapes}
thumbs=${3:-$here/docs/screenshots}
command -v montage > /dev/null || { echo "montage not found: apt-get install imagemagick" >&2; exit 2; }
mkdir -p "$out" "$thumbs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
levels=(Start ChoiseCar Tuning Map Road Petrol Kassa STO STODno STOKapot Wash Clean Snack WheelChange WheelLatka)
# name, size (540 pixels high, the shape's own proportion)
shapes=("4x3 720x540" "16x10 864x540" "16x9 960x540" "19.5x9 1168x540" "21x9 1280x540")
for s in "${shapes[@]}"; do
  read -r name size <<< "$s"
  save="$work/save-$name"
  mkdir -p "$save"
  printf '%s\n' '{"ints": {"Coin": 500, "Sound": 1, "Car_0": 1, "Car_1": 1, "Car_2": 1},' \
    ' "floats": {"fuel": 1.0, "snack": 1.0, "wash": 1.0, "repair": 1.0}}' > "$save/settings.json"
  {
    echo "until level Start 10"
    echo "wait 3"
    echo "screenshot $work/$name-00-Start.png"
    i=1
    for l in "${levels[@]:1}"; do
      echo "goto $l"
      # the tyre bench shows over the wheel change, which stays the level in use
      [ "$l" = WheelLatka ] || echo "until level $l 10"
      echo "wait 6"
      echo "screenshot $work/$name-$(printf %02d $i)-$l.png"
      i=$((i + 1))
    done
  } > "$work/$name.txt"
  "$game" --headless --seed 3 --save-dir "$save" --size "$size" --script "$work/$name.txt" 2> "$work/$name.log" ||
    { cat "$work/$name.log" >&2; exit 1; }
  montage "$work/$name"-*.png -tile 5x3 -geometry 300x+5+5 -background '#2b2d3a' "PNG8:$out/$name.png"
  echo "$out/$name.png"
  if [ "$name" = 16x9 ]; then
    for f in "$work/$name"-*.png; do
      level=$(basename "$f" .png)
      level=${level#"$name"-??-}
      convert "$f" -resize 384x216 "PNG8:$thumbs/${level,,}.png"
    done
    echo "$thumbs/*.png"
  fi
done
