#!/usr/bin/env python3
"""Plays clean road trips through the driver and reports how many coin sounds played.

    scripts/coin_share.py [BUILD/car-care-town] [SEED ...]

Each trip starts from a fresh save, is seeded just before it starts (as tests/e2e/road_trip.txt is)
and steers clear of every obstacle, reading the obstacles' lanes from the driver's targets. The
state's per-clip counts (`sounds`) give the coin sound (effect 10) and the lane change (effect 9)
requested, played and dropped. The coins of the finish fly off on one frame: of those only two
can find a source, so they are reported apart from the coins driven through.
"""
import json
import shutil
import subprocess
import sys
import tempfile

GAME = sys.argv[1] if len(sys.argv) > 1 else "build/car-care-town"
SEEDS = [int(s) for s in sys.argv[2:]] or list(range(1, 11))
LOOKAHEAD = 1.6


zero = {"requested": 0, "played": 0, "dropped": 0}


def trip(seed):
    save = tempfile.mkdtemp(prefix="coin_share_")
    p = subprocess.Popen([GAME, "--headless", "--drive", "--size", "960x540", "--save-dir", save],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def cmd(c):
        try:
            p.stdin.write(c + "\n")
            p.stdin.flush()
            line = p.stdout.readline()
        except BrokenPipeError:
            line = ""
        if not line:
            raise SystemExit(f"seed {seed}: the game ended at '{c}' (exit code {p.wait()})")
        r = json.loads(line)
        if not r.get("ok"):
            raise SystemExit(f"seed {seed}: '{c}' failed: {r}")
        return r

    try:
        for c in ["until level Start 10", "goto Map", "until level Map 5", "until target @Go_toyshop 5",
                  "until touch on 5", "tap @Go_toyshop", "wait 1", f"seed {seed}", "tap @Go_toyshop",
                  "until level Road 5", "until touch on 5"]:
            cmd(c)
        for t in [t for t in cmd("state")["targets"] if t["component"] == "C_CharacterRoad"]:
            cmd(f"tap @{t['name']}")
            cmd("wait 0.3")
        cmd("wait 8")
        cmd("tap 0 0.6")
        lane = 0
        history = [zero]
        for _ in range(900):
            s = cmd("state")
            if s["level"] != "Road":
                break
            det = [t for t in s["targets"] if t["component"] == "C_CarDetect"]
            if det:
                cx = det[0]["x"]
                ahead = sorted((o for o in s["targets"] if o["component"] == "C_Barriers"
                                and o["x"] + 0.3 > cx - det[0]["w"] / 2), key=lambda o: o["x"])
                if ahead:
                    o = ahead[0]
                    want = 1 - int(o["detail"])
                    if want != lane and o["x"] - cx < LOOKAHEAD:
                        cmd(f"tap 0 {0.6 if want == 0 else -0.85}")
                        lane = want
            history.append(s["sounds"].get("effect_10", zero))
            cmd("wait 0.1")
        cmd("until level Map 60")
        final = cmd("state")
        history.append(final["sounds"].get("effect_10", zero))
        p.stdin.write("quit\n")
        p.stdin.flush()
    finally:
        # A game left waiting after a failed command ends with its input; one that does not is killed.
        try:
            p.stdin.close()
        except OSError:
            pass
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        shutil.rmtree(save, ignore_errors=True)
    # The finish's coins are asked for on one frame: the one large step of the counts.
    jumps = [(b["requested"] - a["requested"], i) for i, (a, b) in enumerate(zip(history, history[1:]))]
    size, at = max(jumps)
    road = history[at] if size >= 3 else history[-1]
    return final["sounds"].get("effect_10", zero), final["sounds"].get("effect_9", zero), road


print("| seed | coin sounds played | driven through | at the finish | lane changes played |")
print("|---|---|---|---|---|")
tot = [0, 0]
for seed in SEEDS:
    coin, lane, road = trip(seed)
    fin_req = coin["requested"] - road["requested"]
    fin_played = coin["played"] - road["played"]
    tot[0] += coin["played"]
    tot[1] += coin["requested"]
    share = coin["played"] / coin["requested"] if coin["requested"] else 0
    print(f"| {seed} | {coin['played']} of {coin['requested']} ({share:.0%}) | {road['played']} of {road['requested']} "
          f"| {fin_played} of {fin_req} | {lane['played']} of {lane['requested']} |")
print(f"| all | {tot[0]} of {tot[1]} ({tot[0] / max(1, tot[1]):.0%}) | | | |")
