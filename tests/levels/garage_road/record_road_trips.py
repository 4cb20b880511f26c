#!/usr/bin/env python3
"""Records the two road trips of tests/e2e (road_trip.txt and road_detour.txt).

The obstacles' lanes are random, so a script that steers around them holds for one seed and one
sequence of random draws before the road starts. When something upstream draws differently, the
scripts no longer match the road; this tool plays both trips again through the driver (reading the
obstacles' lanes from the state's targets, as a player reads the screen) and writes the scripts.

    tests/levels/garage_road/record_road_trips.py BUILD/car-care-town [SEED]

Run it from the repository root; then run both scripts through tests/e2e/run.sh to check them.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
from game_driver import Game, steer  # noqa: E402

GAME = sys.argv[1] if len(sys.argv) > 1 else "build/car-care-town"
SEED = sys.argv[2] if len(sys.argv) > 2 else "7"
FIRST_RUN_COINS = 10


def play(mode):
    """Plays one trip; mode "avoid" steers clear of every obstacle, "hit" drives into the first."""
    out = []
    with Game(GAME, mode) as g:

        def cmd(c, rec=True, note=None):
            r = g.cmd(c)
            if rec:
                out.append((c, note))
            return r

        cmd("until level Start 10")
        cmd("goto Map")
        cmd("until level Map 5")
        cmd("until target @Go_toyshop 5")
        cmd("until touch on 5")
        cmd("tap @Go_toyshop", note="first tap on the toy shop: its route is drawn, no trip yet")
        cmd("wait 1")
        cmd("expect level Map")
        cmd(f"seed {SEED}", note="the obstacles are drawn from here: nothing earlier moves them")
        cmd("tap @Go_toyshop", note="second tap: the trip starts")
        cmd("until level Road 5")
        cmd("expect touch off")
        cmd("until touch on 5")
        for i, t in enumerate(t for t in g.state()["targets"] if t["component"] == "C_CharacterRoad"):
            cmd(f"tap @{t['name']}", note="both passengers walk to the car" if i == 0 else None)
            cmd("wait 0.3")
        cmd("wait 8")
        cmd("tap 0 0.6", note="the dark overlay waits for a tap anywhere; the car keeps the upper lane")
        lane, detour, lanes = 0, None, None
        for _ in range(900):
            s = g.state()
            if lanes is None:
                obs = sorted((o for o in s["targets"] if o["component"] == "C_Barriers"), key=lambda o: o["x"])
                lanes = ", ".join("upper" if o["detail"] == "0" else "lower" for o in obs)
            if s["level"] != "Road":
                if s["level"] in ("WheelChange", "STOKapot") and mode == "hit":
                    detour = s["level"]
                    out.append((f"until level {detour} 8", "the breakdown: after a second and a fade, a repair level"))
                    cmd("until target @C_Button:backRoad 8")
                    cmd("until touch on 8")
                    cmd("tap @C_Button:backRoad", note="back to the road with slot 15: no fade, the same trip")
                    cmd("wait 0.4")
                    cmd("expect level Road")
                    cmd("expect touch on")
                    mode = "avoid"
                    continue
                break
            tap, lane = steer(s, lane, hit=mode == "hit")
            if tap:
                cmd(tap)
            cmd("wait 0.1")
        final = g.state()

    # Squash the waits; the waits spent reaching the repair level become its until.
    lines, acc = [], 0.0
    for c, note in out:
        m = re.match(r"wait ([\d.]+)$", c)
        if m:
            acc += float(m.group(1))
            continue
        if c.startswith("until level ") and c.split()[2] not in ("Start", "Map", "Road"):
            acc = 0
        if acc:
            lines.append(f"wait {acc:.1f}")
            acc = 0
        if note:
            lines.append("# " + note)
        lines.append(c)
    return lines, final, lanes, detour


def needs(s):
    return [f"expect need {k} {v:.4g}" for k, v in s["needs"].items()]


REDO = ["# The seed is set just before the trip starts, so nothing earlier moves the obstacles; a change",
        "# to what the trip itself draws moves them: then tests/levels/garage_road/record_road_trips.py",
        "# records the taps again."]

trip, s1, lanes, _ = play("avoid")
if s1["level"] != "Map":
    raise SystemExit(f"the steered trip ended in {s1['level']}")
hit, s2, _, detour = play("hit")
if s2["level"] != "Map" or not detour:
    raise SystemExit(f"the trip with a hit ended in {s2['level']} (repair level {detour})")

with open("tests/e2e/road_trip.txt", "w") as f:
    f.write("\n".join(
        ["# A whole taxi trip that never touches an obstacle. With this seed the obstacles stand in the lanes",
         f"# {lanes} (read from the driver's targets: C_Barriers detail 0 upper, 1 lower);",
         "# the taps on the upper or lower half of the road steer into the free lane before each one.",
         "# A hit would send the car to a repair level, and the trip would never reach the map below."]
        + REDO + trip
        + ["until level Map 60",
           f"# {s1['coins'] - FIRST_RUN_COINS} coins more than the first run's {FIRST_RUN_COINS}; "
           "every need raised by its wear",
           f"expect coins {s1['coins']}"] + needs(s1)
        + ["# --- restart ---", "until level Start 10", "# the coins and the needs were stored",
           f"expect coins {s1['coins']}"] + needs(s1)) + "\n")
with open("tests/e2e/road_detour.txt", "w") as f:
    f.write("\n".join(
        ["# A taxi trip whose first obstacle is hit: the breakdown hands over to a roadside repair level",
         f"# (with this seed {detour}), its back-to-road button returns to the same trip, which goes on to",
         "# the finish; later obstacles are steered around (lanes read from the driver's targets)."]
        + REDO + hit + ["until level Map 60", "# the trip's wear was added once"] + needs(s2)) + "\n")
print(f"recorded with seed {SEED}: lanes {lanes}; the hit went to {detour}")
