#!/usr/bin/env bash
# Runs clang-tidy (the checks in .clang-tidy: bugprone and performance) over the game's sources
# and fails on any finding. Uses the compile commands of build/ (configured here when missing).
# Arguments: optional file-name patterns to limit the run (e.g. src/frame/).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v run-clang-tidy >/dev/null || { echo "tidy: clang-tidy is not installed (apt-get install clang-tidy)" >&2; exit 2; }
# Configuring refreshes the compile commands and the layer folders of the build tree, which hold
# the links to the headers.
cmake -S . -B build >/dev/null
pattern="$(pwd)/src/.*\\.cpp$"
if [ $# -gt 0 ]; then pattern="$(pwd)/($(IFS='|'; echo "$*")).*\\.cpp$"; fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# -Wno-error: with CCT_WERROR the compiler's own warnings would be errors, which the checks in
# .clang-tidy cannot leave out.
run-clang-tidy -p build -j "${JOBS:-$(nproc)}" -quiet -extra-arg=-Wno-error "$pattern" >"$log" 2>&1 || true
if grep -E "(warning|error):" "$log" | sort -u | grep .; then
  echo "tidy: findings above" >&2
  exit 1
fi
echo "tidy: clean"
