#!/usr/bin/env bash
# How often random taps get through the grown-up gate: runs build/gate_chance in parallel (each
# run opens the gate in the real game again and again and lets the driver's monkey play on it)
# and adds up the openings and the passes. Usage: scripts/gate_chance.sh [OPENINGS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
openings=${1:-100000}
jobs=${2:-4}
tool=build/gate_chance
[ -x "$tool" ] || { echo "build the game first (cmake --build build): $tool is missing" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
each=$(( (openings + jobs - 1) / jobs ))
for j in $(seq 1 "$jobs"); do
  "$tool" --openings "$each" --seed "$j" > "$out/$j.json" 2> "$out/$j.err" &
done
wait
python3 - "$out" <<'PY'
import json, sys, glob, math
runs = [json.load(open(f)) for f in sorted(glob.glob(sys.argv[1] + "/*.json"))]
n = sum(r["openings"] for r in runs); p = sum(r["passes"] for r in runs); g = sum(r["gestures"] for r in runs)
# The chance's upper bound at 95 % confidence: the Poisson rate whose chance of p passes or
# fewer is 5 %, found by halving.
def below(lam):
    return sum(math.exp(-lam) * lam**k / math.factorial(k) for k in range(p + 1))
lo, hi = 0.0, 10.0 * (p + 3)
for _ in range(100):
    mid = (lo + hi) / 2
    lo, hi = (mid, hi) if below(mid) > 0.05 else (lo, mid)
upper = hi / n
print(json.dumps({"openings": n, "passes": p, "chance": p / n, "chance_upper_95": upper,
                  "gestures": g, "gestures_per_opening": round(g / n, 1), "runs": len(runs)}))
PY
