#!/usr/bin/env bash
# scripts/web-deps.sh where no one can answer (CCT_NO_PROMPT=1, test.sh's background part), run as
# a user without root and with packages missing: sudo is never let ask for a password, and the
# script stops with a message saying what to run first. Asked in a terminal (no CCT_NO_PROMPT),
# sudo may ask. Stand-ins for id, dpkg-query and sudo record what was run; nothing is installed.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
cat >"$stubs/id" <<'STUB'
#!/bin/sh
echo 1000
STUB
cat >"$stubs/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$stubs/sudo" <<'STUB'
#!/bin/sh
if [ "$1" = -n ]; then echo "sudo -n $*" >>"$CCT_STUB_LOG"; echo "sudo: a password is required" >&2; exit 1; fi
echo "sudo asked for a password: $*" >>"$CCT_STUB_LOG"
exit 1
STUB
chmod +x "$stubs/id" "$stubs/dpkg-query" "$stubs/sudo"
failed=0
for prompt in 1 0; do
  log="$stubs/log-$prompt"
  : >"$log"
  out=$(CCT_STUB_LOG="$log" CCT_NO_PROMPT=$prompt PATH="$stubs:$PATH" "$here/scripts/web-deps.sh" --packages 2>&1 </dev/null)
  rc=$?
  if [ "$rc" -eq 0 ]; then echo "FAILED (CCT_NO_PROMPT=$prompt): it claims the missing packages are there"; failed=1; fi
  if [ "$prompt" = 1 ]; then
    if grep -q "asked for a password" "$log" || ! grep -q "^sudo -n" "$log"; then
      echo "FAILED: sudo was let ask for a password in the background: $(cat "$log")"; failed=1
    fi
    if ! grep -qF "run scripts/web-deps.sh --packages in a terminal first" <<<"$out"; then
      echo "FAILED: no message saying what to run first; said: $out"; failed=1
    fi
  elif ! grep -q "asked for a password" "$log"; then
    echo "FAILED: in a terminal sudo was not let ask: $(cat "$log")"; failed=1
  fi
done
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "sudo never asks where no one can answer"
