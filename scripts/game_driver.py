"""The game played from Python through its driver (`car-care-town --headless --drive`), and the
steering of a road trip around (or into) its obstacles, for the tools that play trips.

    with Game("build/car-care-town", "seed 7") as g:
        g.cmd("until level Start 10")

A command that fails, a game that ends, and a game that gives no reply within its time (it is
stopped) each stop the tool with a message (SystemExit) that names the command; the game and its
save folder never outlive the `with`.
"""
import json
import queue
import shutil
import subprocess
import tempfile
import threading

LOOKAHEAD = 1.6  # world units ahead of the car's detector at which a lane change is made
# Where a tap steers into the upper (0) and the lower (1) lane.
LANE_TAP = {0: "tap 0 0.6", 1: "tap 0 -0.85"}
# Seconds of real time a reply may take. The longest commands the tools send run a minute of game
# time ("until level Map 60"), which a headless game plays faster than real time, even a sanitizer
# build; a game that takes longer than this has stopped answering.
REPLY_TIMEOUT = 180


class Game:
    """One run of the game on a fresh save folder; `what` names it in messages, and `timeout` is
    the seconds each reply may take (REPLY_TIMEOUT unless given)."""

    def __init__(self, binary, what, size="960x540", timeout=REPLY_TIMEOUT):
        self.what = what
        self.timeout = timeout
        self.save = tempfile.mkdtemp(prefix="cct_drive_")
        try:
            self.proc = subprocess.Popen([binary, "--headless", "--drive", "--size", size, "--save-dir", self.save],
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                         text=True)
        except OSError as e:
            shutil.rmtree(self.save, ignore_errors=True)
            raise SystemExit(f"{what}: the game {binary} did not start: {e}") from None
        # The replies are read on a thread of their own, so that waiting for one can end.
        self.replies = queue.Queue()
        threading.Thread(target=self._read_replies, daemon=True).start()

    def _read_replies(self):
        for line in self.proc.stdout:
            self.replies.put(line)
        self.replies.put("")  # the game's output ended

    def cmd(self, c, timeout=None):
        """Sends one command and answers its JSON reply; a failure stops the tool. `timeout`, when
        given, replaces the game's for this reply."""
        limit = self.timeout if timeout is None else timeout
        try:
            self.proc.stdin.write(c + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            line = ""
        else:
            try:
                line = self.replies.get(timeout=limit)
            except queue.Empty:
                self.proc.kill()
                self.proc.wait()
                raise SystemExit(f"{self.what}: no reply to '{c}' within {limit:g} s; the game was stopped") from None
        if not line:
            raise SystemExit(f"{self.what}: the game ended at '{c}' (exit code {self.proc.wait()})")
        try:
            r = json.loads(line)
        except ValueError:
            raise SystemExit(f"{self.what}: the reply to '{c}' is not JSON: {line.strip()!r}") from None
        if not isinstance(r, dict) or not r.get("ok"):
            raise SystemExit(f"{self.what}: '{c}' failed: {r}")
        return r

    def state(self):
        return self.cmd("state")

    def close(self):
        """Ends the game (with its input, so one left waiting after a failure ends at once; one that
        does not is killed) and removes its save folder. Answers the game's exit code."""
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            code = self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            code = self.proc.wait()
        shutil.rmtree(self.save, ignore_errors=True)
        return code

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def steer(state, lane, hit=False):
    """The lane change for the nearest obstacle ahead of the car, once it is within LOOKAHEAD: into
    the free lane, or with `hit` into the obstacle's own. Answers (tap command or None, new lane);
    lanes are 0 upper, 1 lower (a C_Barriers target's detail)."""
    det = [t for t in state["targets"] if t["component"] == "C_CarDetect"]
    if not det:
        return None, lane
    cx = det[0]["x"]
    ahead = sorted((o for o in state["targets"] if o["component"] == "C_Barriers"
                    and o["x"] + 0.3 > cx - det[0]["w"] / 2), key=lambda o: o["x"])
    if not ahead:
        return None, lane
    o = ahead[0]
    want = int(o["detail"]) if hit else 1 - int(o["detail"])
    if want == lane or o["x"] - cx >= LOOKAHEAD:
        return None, lane
    return LANE_TAP[want], want
