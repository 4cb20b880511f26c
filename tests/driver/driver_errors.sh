#!/usr/bin/env bash
# The driver refuses malformed input with a clear message and its exit code, and answers
# every command of --drive with exactly one JSON line.
set -u
game=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0
total=0
check() {  # name, expected exit code, expected text in stderr, script text
  local name=$1 want=$2 text=$3
  printf '%s\n' "$4" > "$dir/s.txt"
  "$game" --headless --size 320x180 --save-dir "$dir/save" --script "$dir/s.txt" >"$dir/out" 2>"$dir/err"
  local code=$?
  total=$((total + 1))
  if [ $code -ne "$want" ] || ! grep -q -- "$text" "$dir/err"; then
    echo "FAIL $name: exit $code (want $want), stderr: $(grep -v '^\[' "$dir/err" | head -3)"
    fails=$((fails + 1))
  else
    echo "ok   $name"
  fi
}
check "unknown command"     2 "s.txt:2: unknown command 'jump'" $'frames 1\njump 3'
check "bad number"          2 "s.txt:1: usage: frames N"        'frames lots'
check "wrong argument count" 2 "usage: tap X Y"                 'tap 0.5'
check "failing expect"      1 "s.txt:2: expected level Map"      $'frames 2\nexpect level Map'
check "until timeout"       1 "not reached within"               'until level Kassa 0.5'
check "answer with nothing shown" 1 "no quit dialog is showing"  'answer quit yes'
check "comments and blanks" 0 ""                                 $'# a comment\n\nframes 1 # trailing\nexpect touch off'
# A name that is not one of its kind is a malformed line, not a failing check.
check "expect unknown level"  2 "s.txt:1: usage: expect level NAME: Mapp is not a level" 'expect level Mapp'
check "expect unknown dialog" 2 "usage: expect dialog none|reward"  'expect dialog rating'
check "expect unknown hint"   2 "usage: expect hint none|tap"       'expect hint point'
check "rate below one"        2 "usage: answer rate N"              'answer rate 0'
# Whole numbers beyond what the driver can count are malformed, not taken as the largest one.
check "monkey count out of range" 2 "usage: monkey N"             'monkey 18446744073709551615 1'
check "monkey seed out of range"  2 "usage: monkey N"             'monkey 1 99999999999999999999'
check "frames out of range"   2 "usage: frames N"                 'frames 9223372036854775808'
check "seed out of range"     2 "usage: seed N"                   'seed -99999999999999999999'
# A very long time limit still looks for the level (it used to give up before the first frame).
# Targets by name: an absent or ambiguous one fails the command and says which; a malformed one
# is refused like any malformed line.
check "absent target"         1 "s.txt:2: no target @Nowhere on screen (level Start)" $'until level Start 10\ntap @Nowhere'
check "ambiguous target"      1 "target @C_Button is ambiguous: . targets match (.*C_Button:play" $'until level Start 10\nwait 4\ntap @C_Button'
check "target with a bad offset" 2 "the offset is not +DX,DY"      'tap @Play+1'
check "drag to nowhere"       1 "no target @Nowhere"               $'until target @Play 10\ndrag @Play @Nowhere 0.2'
check "until touch timeout"   1 "touch not off within 0.2 s"       $'until level Start 10\nuntil touch on 5\nuntil touch off 0.2'
check "until target timeout"  1 "no target @Nowhere within 0.3 s"  'until target @Nowhere 0.3'
check "until unknown dialog"  2 "usage: until dialog none|reward"  'until dialog rating 1'
check "aim with no tool"      1 "aim: the finger holds no tool"    $'until target @Play 10\ndown 0 0\naim @Play'
check "repeat without a command" 2 "usage: repeat N COMMAND"      'repeat 2'
check "repeat stops at a failure" 1 "repeat 1 of 2: no target @Nowhere" $'until level Start 10\nrepeat 2 frames 1 ; tap @Nowhere'
check "nothing covered yet"   1 "the monkeys did not cover every level: ChoiseCar (never entered)" $'until level Start 10\nexpect covered'
check "monkey kind"           2 "usage: monkey N \\[SEED\\] \\[random|purpose\\]" 'monkey 10 3 clever'
check "targets by name"       0 ""                                 $'until level Start 10\nuntil target @C_Button:play 5\nuntil touch on 5\ntap @C_Button:play\nuntil level ChoiseCar 8\nexpect target @Play absent\nuntil dialog none 1'
check "until with a huge limit" 0 ""                               $'until level Start 1e30\nexpect level Start'
"$game" --headless --size 320x180 --save-dir "$dir/save" --script "$dir/missing.txt" >/dev/null 2>"$dir/err"
code=$?
if [ $code -ne 2 ]; then echo "FAIL missing file: exit $code (want 2)"; fails=$((fails + 1)); else echo "ok   missing file"; fi
# A size with anything after it is refused like any other malformed size.
"$game" --headless --size 320x180junk --save-dir "$dir/save" --script "$dir/s.txt" >/dev/null 2>"$dir/err"
code=$?
if [ $code -ne 2 ] || ! grep -q -- "--size wants WIDTHxHEIGHT" "$dir/err"; then
  echo "FAIL size with junk: exit $code (want 2)"; fails=$((fails + 1))
else
  echo "ok   size with junk"
fi
# Bytes that are not UTF-8 get an error answer like any unknown command; the driver goes on.
printf 'frames 1\n\377\376 x\nscreenshot \377/a.png\nstate\nquit\n' |
  "$game" --headless --size 320x180 --save-dir "$dir/save" --drive >"$dir/out" 2>/dev/null
code=$?
if [ $code -ne 0 ] || [ "$(wc -l < "$dir/out")" -ne 5 ] || ! sed -n 2p "$dir/out" | grep -q '"ok":false' ||
  ! sed -n 3p "$dir/out" | grep -q '"ok":false' || ! sed -n 4p "$dir/out" | grep -q '"targets"'; then
  echo "FAIL drive with bytes that are not UTF-8: exit $code, $(cut -c1-120 "$dir/out")"; fails=$((fails + 1))
else
  echo "ok   drive with bytes that are not UTF-8"
fi
printf 'frames 1\nbogus\nstate\nquit\n' | "$game" --headless --size 320x180 --save-dir "$dir/save" --drive >"$dir/out" 2>/dev/null
lines=$(wc -l < "$dir/out")
if [ "$lines" -ne 4 ] || ! sed -n 2p "$dir/out" | grep -q '"ok":false' || ! sed -n 3p "$dir/out" | grep -q '"targets"'; then
  echo "FAIL drive answers: $(cat "$dir/out" | cut -c1-200)"
  fails=$((fails + 1))
else
  echo "ok   drive answers one JSON line per command"
fi
# The windowed program without a display says so in one line and exits non-zero.
SDL_VIDEODRIVER=offscreen timeout 20 "$game" --save-dir "$dir/save" >/dev/null 2>"$dir/err"
code=$?
if [ $code -ne 1 ] || ! grep -q "no display to open a window on" "$dir/err"; then
  echo "FAIL no display: exit $code, stderr: $(grep -v 'Create _' "$dir/err" | head -2)"
  fails=$((fails + 1))
else
  echo "ok   no display"
fi
echo "$((total + 5 - fails)) passed, $fails failed"
[ $fails -eq 0 ]
