#!/usr/bin/env bash
# Runs one driver script against the real game, headless, from a fresh save folder.
# Lines at the top of the script:
#   # args: --seed 7 --size 1280x720     extra command-line arguments (default size 960x540)
#   # save: {"ints": {"Coin": 300}}      the save folder's settings.json before the run
# A line "# --- restart ---" ends one run of the game and starts the next on the same save folder,
# so a script can check what survives a restart.
set -u
game=$1
script=$2
dir=$(mktemp -d)
parts=$(mktemp -d)
trap 'rm -rf "$dir" "$parts"' EXIT
args=$(sed -n 's/^# args: //p' "$script" | head -n 1)
save=$(sed -n 's/^# save: //p' "$script" | head -n 1)
case " $args " in *" --size "*) ;; *) args="--size 960x540 $args" ;; esac
if [ -n "$save" ]; then printf '%s\n' "$save" > "$dir/settings.json"; fi
awk -v d="$parts" 'BEGIN{n=0; f=d "/part0.txt"} /^# --- restart ---/{n++; f=d "/part" n ".txt"; next} {print > f}' "$script"
for part in $(ls "$parts" | sort -V); do
  # shellcheck disable=SC2086
  "$game" --headless --save-dir "$dir" $args --script "$parts/$part"
  code=$?
  if [ $code -ne 0 ]; then
    echo "$script: run ${part%.txt} failed with exit code $code" >&2
    exit $code
  fi
done
