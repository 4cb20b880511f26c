#!/usr/bin/env bash
# Kills the game with SIGKILL in the middle of each level and starts it again on the same save
# folder: the coins, the open cars and the four needs are all still there, and the file is whole.
set -u
game=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0
levels="Start ChoiseCar Tuning Map Road Petrol STO STODno STOKapot Wash Clean Snack WheelChange WheelLatka Kassa"
seed='{"ints": {"Coin": 77, "Sound": 1, "Car_0": 1, "Car_1": 0, "Car_2": 1}, "floats": {"fuel": 0.25, "repair": 0.5, "snack": 0.75, "wash": 0.125}}'
for level in $levels; do
  rm -rf "$dir/save"; mkdir -p "$dir/save"
  printf '%s\n' "$seed" > "$dir/save/settings.json"
  # Play into the level and keep going until killed.
  { printf 'until level Start 10\ngoto %s\nwait 1.3\n' "$level"; for i in $(seq 1 400); do printf 'tap 0 0\nframes 3\n'; done; } > "$dir/cmds"
  "$game" --headless --size 320x180 --save-dir "$dir/save" --drive < "$dir/cmds" > "$dir/out" 2>/dev/null &
  pid=$!
  # Kill it once it has answered the first few commands (it is then inside the level).
  for i in $(seq 1 200); do
    [ "$(wc -l < "$dir/out")" -ge 6 ] && break
    sleep 0.02
  done
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  printf 'until level Start 10\nexpect coins 77\nexpect need fuel 0.25\nexpect need repair 0.5\nexpect need snack 0.75\nexpect need wash 0.125\nstate\n' > "$dir/check.txt"
  if ! "$game" --headless --size 320x180 --save-dir "$dir/save" --script "$dir/check.txt" > "$dir/state" 2> "$dir/err"; then
    echo "FAIL $level: $(grep -v '^\[' "$dir/err" | tail -1)"
    fails=$((fails + 1))
  elif ! grep -q '"cars_open":\[true,false,true' "$dir/state"; then
    echo "FAIL $level: open cars changed: $(grep -o '"cars_open":[^]]*]' "$dir/state")"
    fails=$((fails + 1))
  elif grep -q 'damaged\|missing' "$dir/err"; then
    echo "FAIL $level: the save was damaged: $(grep 'damaged\|missing' "$dir/err" | head -1)"
    fails=$((fails + 1))
  else
    echo "ok   $level"
  fi
done
total=$(echo $levels | wc -w)
echo "$((total - fails)) passed, $fails failed"
[ $fails -eq 0 ]
