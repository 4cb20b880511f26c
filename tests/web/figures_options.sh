#!/usr/bin/env bash
# The browser figures refuse an option without its value, or with one that is not a whole number,
# with a message and exit 2, before building or loading anything: the script in front
# (scripts/web-figures.sh) and bench/web_figures.js itself.
set -uo pipefail
cd "$(dirname "$0")/../.."
failed=0
check() {  # check WHAT EXPECTED-MESSAGE COMMAND...
  local what="$1" want="$2"
  shift 2
  local out rc
  out="$("$@" 2>&1 < /dev/null)"
  rc=$?
  if [ "$rc" -ne 2 ] || ! grep -qF -- "$want" <<< "$out"; then
    echo "FAILED: $what: exit $rc, wanted 2 and '$want'; said: $out"
    failed=1
  fi
}
for front in "node bench/web_figures.js" "scripts/web-figures.sh"; do
  # shellcheck disable=SC2086 # the command's words
  set -- $front
  check "$front --long" "--long needs a value" "$@" --long
  check "$front --long --levels Map" "--long needs a value" "$@" --long --levels Map
  check "$front --long ''" "--long needs a value" "$@" --long ""
  check "$front --long 4x" "--long takes a whole number, not '4x'" "$@" --long 4x
  check "$front --runs" "--runs needs a value" "$@" --runs
  check "$front --runs -1" "--runs" "$@" --runs -1
  check "$front --levels" "--levels needs a value" "$@" --levels
done
check "web_figures.js --bogus" "unknown option --bogus" node bench/web_figures.js --bogus
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "every wrong option refused"
