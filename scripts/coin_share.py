#!/usr/bin/env python3
"""Plays clean road trips through the driver and reports how many coin sounds played.

    scripts/coin_share.py [BUILD/car-care-town] [SEED ...]

Each trip starts from a fresh save, is seeded just before it starts (as tests/e2e/road_trip.txt is)
and steers clear of every obstacle, reading the obstacles' lanes from the driver's targets. The
state's per-clip counts (`sounds`) give the coin sound (effect 10) and the lane change (effect 9)
requested, played and dropped. The coins of the finish fly off on one frame: of those only two
can find a source, so they are reported apart from the coins driven through.
"""
import sys

from game_driver import Game, steer

GAME = sys.argv[1] if len(sys.argv) > 1 else "build/car-care-town"
SEEDS = [int(s) for s in sys.argv[2:]] or list(range(1, 11))


zero = {"requested": 0, "played": 0, "dropped": 0}


def trip(seed):
    with Game(GAME, f"seed {seed}") as g:
        for c in ["until level Start 10", "goto Map", "until level Map 5", "until target @Go_toyshop 5",
                  "until touch on 5", "tap @Go_toyshop", "wait 1", f"seed {seed}", "tap @Go_toyshop",
                  "until level Road 5", "until touch on 5"]:
            g.cmd(c)
        for t in [t for t in g.state()["targets"] if t["component"] == "C_CharacterRoad"]:
            g.cmd(f"tap @{t['name']}")
            g.cmd("wait 0.3")
        g.cmd("wait 8")
        g.cmd("tap 0 0.6")
        lane = 0
        history = [zero]
        for _ in range(900):
            s = g.state()
            if s["level"] != "Road":
                break
            tap, lane = steer(s, lane)
            if tap:
                g.cmd(tap)
            history.append(s["sounds"].get("effect_10", zero))
            g.cmd("wait 0.1")
        g.cmd("until level Map 60")
        final = g.state()
        history.append(final["sounds"].get("effect_10", zero))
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
