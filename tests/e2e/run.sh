#!/usr/bin/env bash
# Runs one driver script against the real game, headless, from a fresh save folder.
# Lines at the top of the script:
#   # args: --seed 7 --size 1280x720     extra command-line arguments (default size 960x540)
#   # save: {"ints": {"Coin": 300}}      the save folder's settings.json before the run
#   # each: car 0 1 2                    runs the whole script once per value, each from a fresh
#                                        save folder, with {car} in its lines replaced by the value
# A line "# --- restart ---" ends one run of the game and starts the next on the same save folder,
# so a script can check what survives a restart.
set -u
game=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
each=$(sed -n 's/^# each: //p' "$script" | head -n 1)
name=""
values="-"
if [ -n "$each" ]; then
  read -r name values <<<"$each"
fi
for value in $values; do
  dir="$work/save-$value"
  parts="$work/parts-$value"
  mkdir -p "$dir" "$parts"
  text="$work/script-$value.txt"
  if [ -n "$name" ]; then sed "s/{$name}/$value/g" "$script" > "$text"; else cp "$script" "$text"; fi
  args=$(sed -n 's/^# args: //p' "$text" | head -n 1)
  save=$(sed -n 's/^# save: //p' "$text" | head -n 1)
  case " $args " in *" --size "*) ;; *) args="--size 960x540 $args" ;; esac
  if [ -n "$save" ]; then printf '%s\n' "$save" > "$dir/settings.json"; fi
  awk -v d="$parts" 'BEGIN{n=0; f=d "/part0.txt"} /^# --- restart ---/{n++; f=d "/part" n ".txt"; next} {print > f}' "$text"
  for part in $(ls "$parts" | sort -V); do
    # shellcheck disable=SC2086
    "$game" --headless --save-dir "$dir" $args --script "$parts/$part"
    code=$?
    if [ $code -ne 0 ]; then
      if [ -n "$name" ]; then
        echo "$script ($name $value): run ${part%.txt} failed with exit code $code" >&2
      else
        echo "$script: run ${part%.txt} failed with exit code $code" >&2
      fi
      exit $code
    fi
  done
done
