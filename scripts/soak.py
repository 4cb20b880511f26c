#!/usr/bin/env python3
"""The monkey soak: both kinds of child (purposeful and random) over several seeds, each from a
fresh save, in the sanitizer build; prints the gestures played, every violation (with what replays
it) and the coverage table (per level: entered, finished, left).

    scripts/soak.py [--gestures 1000000] [--seeds 10] [--jobs 6] [--chunk 25000] [--game build-asan/car-care-town]
    scripts/soak.py --summary LOGDIR      # the table of a soak that is still running or was cut short

Each run plays its share of the gestures in chunks of `monkey CHUNK SEED KIND` commands on one game
(chunk k of seed s uses the monkey seed s*100000+k); after each chunk it appends a line to
LOGDIR/<kind>-<seed>.jsonl, so a soak cut short still has its figures. A violation stops that
chunk (the monkey stops at the first one); the run goes on with the next chunk.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

LEVELS = ["Start", "ChoiseCar", "Tuning", "Map", "Road", "Petrol", "STO", "STODno", "STOKapot", "Wash",
          "Clean", "Snack", "WheelChange", "WheelLatka", "Kassa"]


def run(game, kind, seed, gestures, chunk, logdir, size):
    save = tempfile.mkdtemp(prefix="soak_")
    log = os.path.join(logdir, f"{kind}-{seed}.jsonl")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
    p = subprocess.Popen([game, "--headless", "--drive", "--size", size, "--seed", str(seed), "--save-dir", save],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    done, k = 0, 0
    try:
        while done < gestures:
            n = min(chunk, gestures - done)
            p.stdin.write(f"monkey {n} {seed * 100000 + k} {kind}\n")
            p.stdin.flush()
            line = p.stdout.readline()
            if not line:
                err = p.stderr.read()[-3000:]
                rec = {"chunk": k, "gestures": 0, "crashed": True, "stderr": err}
                with open(log, "a") as f:
                    f.write(json.dumps(rec) + "\n")
                return
            a = json.loads(line)
            done += a.get("gestures", 0)
            rec = {"chunk": k, "monkey_seed": seed * 100000 + k, "gestures": a.get("gestures", 0),
                   "total": done, "violations": a.get("violations", []), "levels": a.get("levels", {})}
            with open(log, "a") as f:
                f.write(json.dumps(rec) + "\n")
            if a.get("gestures", 0) == 0 and not a.get("violations"):
                break
            k += 1
        p.stdin.write("quit\n")
        p.stdin.flush()
        p.wait(60)
    finally:
        if p.poll() is None:
            p.kill()
        shutil.rmtree(save, ignore_errors=True)


def summary(logdir, size="320x180"):
    total = 0
    table = {kind: {l: [0, 0, 0] for l in LEVELS} for kind in ("purpose", "random")}
    complete = {"purpose": [], "random": []}
    violations, crashes, runs = [], [], 0
    for name in sorted(os.listdir(logdir)):
        if not name.endswith(".jsonl"):
            continue
        kind, seed = name[:-6].split("-")
        runs += 1
        last = None
        for line in open(os.path.join(logdir, name)):
            r = json.loads(line)
            total += r.get("gestures", 0)
            if r.get("crashed"):
                crashes.append((kind, seed, r.get("chunk"), r.get("stderr", "")[-600:]))
                continue
            for v in r.get("violations", []):
                violations.append((kind, seed, r["chunk"], r["monkey_seed"], v))
            last = r
        if last:
            full = True
            for l in LEVELS:
                c = last["levels"].get(l, {"entered": 0, "finished": 0, "left": 0})
                t = table[kind][l]
                t[0] += c["entered"]
                t[1] += c["finished"]
                t[2] += c["left"]
                full = full and c["entered"] > 0 and c["finished"] > 0 and c["left"] > 0
            if full:
                complete[kind].append(seed)
    print(f"gestures: {total} in {runs} runs; violations: {len(violations)}; crashes: {len(crashes)}")
    for kind, seed, chunk, ms, v in violations:
        print(f"  {kind} seed {seed}: {v['what']} (level {v['level']}, gesture {v['gesture']} of "
              f"`monkey CHUNK {ms} {kind}`, chunk {chunk}; replay: --seed {seed} --size {size}, "
              f"chunks 0..{chunk} in turn)")
    for kind, seed, chunk, err in crashes:
        print(f"  {kind} seed {seed}: the game ended in chunk {chunk}:\n{err}")
    print()
    print("| level | purposeful: entered / finished / left | random: entered / finished / left |")
    print("|---|---|---|")
    for l in LEVELS:
        p, r = table["purpose"][l], table["random"][l]
        print(f"| {l} | {p[0]} / {p[1]} / {p[2]} | {r[0]} / {r[1]} / {r[2]} |")
    for kind in ("purpose", "random"):
        print(f"{kind}: every level entered, finished and left on seeds {', '.join(sorted(complete[kind], key=int)) or 'none'}")
    return 0 if not violations and not crashes else 1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--gestures", type=int, default=1000000, help="gestures in all, shared by every run")
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--jobs", type=int, default=6, help="games running at once")
    ap.add_argument("--chunk", type=int, default=25000,
                    help="gestures per monkey command (long, so that what only long play reaches is played)")
    ap.add_argument("--game", default="build-asan/car-care-town")
    ap.add_argument("--size", default="320x180")
    ap.add_argument("--logdir", default=None)
    ap.add_argument("--summary", metavar="LOGDIR", help="only print the table of LOGDIR")
    a = ap.parse_args()
    if a.summary:
        return summary(a.summary, a.size)
    if not os.path.exists(a.game):
        sys.exit(f"{a.game}: no such game (build the sanitizer build first: see README)")
    logdir = a.logdir or tempfile.mkdtemp(prefix="soak_log_")
    os.makedirs(logdir, exist_ok=True)
    print(f"logs in {logdir}", flush=True)
    per = a.gestures // (2 * a.seeds)
    start = time.time()
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        # Both children seed by seed, so that a soak cut short has played both.
        for s in range(1, a.seeds + 1):
            for kind in ("purpose", "random"):
                pool.submit(run, a.game, kind, s, per, a.chunk, logdir, a.size)
    print(f"{time.time() - start:.0f} s wall clock")
    return summary(logdir, a.size)


if __name__ == "__main__":
    sys.exit(main())
