#!/usr/bin/env python3
"""The Python side of the driver that the trip tools share (scripts/game_driver.py): steering
around the road's obstacles, and a failed command or a game that stops answering, which stop the
tool without leaving the game or its save folder behind.

    tests/driver/game_driver_test.py BUILD/car-care-town
"""
import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from game_driver import Game, steer  # noqa: E402

GAME = sys.argv.pop(1) if len(sys.argv) > 1 else "build/car-care-town"


def road(car_x, *obstacles):
    """A state with the car's detector at car_x and obstacles (x, lane)."""
    targets = [{"component": "C_CarDetect", "x": car_x, "w": 0.4}]
    targets += [{"component": "C_Barriers", "x": x, "detail": str(lane)} for x, lane in obstacles]
    return {"targets": targets}


class Steering(unittest.TestCase):
    def test_lane_changes(self):
        cases = [
            # state, lane now, hit, expected (tap, lane)
            (road(0, (1.0, 0)), 0, False, ("tap 0 -0.85", 1)),  # upper lane blocked: go down
            (road(0, (1.0, 1)), 1, False, ("tap 0 0.6", 0)),
            (road(0, (1.0, 1)), 0, False, (None, 0)),  # already in the free lane
            (road(0, (2.0, 0)), 0, False, (None, 0)),  # not near enough yet
            (road(0, (-0.6, 0), (1.2, 1)), 1, False, ("tap 0 0.6", 0)),  # the one behind is passed
            (road(0, (1.5, 1), (0.5, 0)), 0, False, ("tap 0 -0.85", 1)),  # the nearest counts
            (road(0, (1.0, 1)), 0, True, ("tap 0 -0.85", 1)),  # hit: into its lane
            (road(0), 0, False, (None, 0)),
            ({"targets": [{"component": "C_Barriers", "x": 1, "detail": "0"}]}, 0, False, (None, 0)),
        ]
        for state, lane, hit, want in cases:
            with self.subTest(state=state, lane=lane, hit=hit):
                self.assertEqual(steer(state, lane, hit), want)


class FailedCommand(unittest.TestCase):
    def test_stops_with_its_message_and_leaves_nothing_behind(self):
        g = Game(GAME, "trial")
        self.assertEqual(g.cmd("frames 1")["ok"], True)
        with self.assertRaises(SystemExit) as stop:
            g.cmd("expect level Road")
        self.assertIn("trial: 'expect level Road' failed", str(stop.exception.code))
        # The game, waiting for its next command, ends with its input (not killed after a wait).
        self.assertEqual(g.close(), 0)
        self.assertFalse(os.path.exists(g.save))

    def test_a_game_that_ended_is_told_apart(self):
        with Game(GAME, "trial") as g:
            g.cmd("quit")
            with self.assertRaises(SystemExit) as stop:
                g.cmd("frames 1")
            self.assertIn("the game ended at 'frames 1' (exit code 0)", str(stop.exception.code))

    def test_a_game_that_stops_answering_is_stopped(self):
        with Game(GAME, "trial", timeout=0.5) as g:
            # The first reply comes after the game's start, which a loaded machine can hold for
            # seconds: it gets a limit of its own, and the game's 0.5 s applies after it.
            self.assertEqual(g.cmd("frames 1", timeout=120)["ok"], True)
            # Frozen, the game reads no command and writes no reply: the wait ends and names it.
            os.kill(g.proc.pid, signal.SIGSTOP)
            with self.assertRaises(SystemExit) as stop:
                g.cmd("state")
            self.assertIn("trial: no reply to 'state' within 0.5 s; the game was stopped", str(stop.exception.code))
            self.assertEqual(g.proc.poll(), -signal.SIGKILL)
        self.assertFalse(os.path.exists(g.save))

    def test_a_game_that_does_not_start_is_named(self):
        with self.assertRaises(SystemExit) as stop:
            Game(os.path.join(os.path.dirname(GAME), "no-such-game"), "trial")
        self.assertIn("trial: the game", str(stop.exception.code))
        self.assertIn("did not start", str(stop.exception.code))


if __name__ == "__main__":
    unittest.main()
