#!/usr/bin/env python3
"""Random headless sessions starting in every scene (--scene 0 to 3), at 30,
60 and 144 frames a second, each recorded with --record and run again with
--replay: the replay's trace is the recorded run's, line for line.

Usage: determinism_test.py PATH_TO_RALLY [SEED]
"""
import os
import random
import subprocess
import sys
import tempfile
import unittest

RALLY = None
SEED = None

SCENES = (0, 1, 2, 3)  # splash, menu, timer match, knockout match
FPS = (30, 60, 144)
SESSIONS_PER_CASE = 5
SESSION_SECONDS = 30

# Scenes whose sessions are known not to replay yet: their cases are
# expected to fail, and an unexpected success says a fix has come. None now.
KNOWN_TO_DIFFER_FROM_SCENE = ()

CONTROLS = (
    "LeftPlayerToggle",
    "LeftCpuToggle",
    "RightPlayerToggle",
    "RightCpuToggle",
    "LeftGreen",
    "LeftBlue",
    "LeftPink",
    "LeftRed",
    "RightGreen",
    "RightBlue",
    "RightPink",
    "RightRed",
    "Background1",
    "Background4",
    "Background7",
    "TimerModeButton",
    "KnockoutModeButton",
    "StartButton",
    "StartButton",
    "IntroButton",
    "VibrationSwitch",
)
KEYS = ("W", "S", "Up", "Down", "Return", "Space")


def random_script(rng):
    """A session's input timeline: pointer, touches, keys, a pad, the menu's
    controls, resizes and, now and then, the back key."""
    lines, t = [], 0.0
    pointer_down, touches, keys, pad = False, set(), set(), False
    while True:
        t += rng.expovariate(4)
        if t > SESSION_SECONDS - 1:
            break
        x, y = rng.uniform(0, 1280), rng.uniform(0, 720)
        kind = rng.random()
        if kind < 0.25:
            lines.append(f"{t:.3f} " + ("release" if pointer_down else f"press {x:.1f} {y:.1f}"))
            pointer_down = not pointer_down
        elif kind < 0.4:
            lines.append(f"{t:.3f} move {x:.1f} {y:.1f}")
        elif kind < 0.5:
            finger = rng.randrange(3)
            if finger not in touches:
                lines.append(f"{t:.3f} touch {finger} down {x:.1f} {y:.1f}")
                touches.add(finger)
            elif rng.random() < 0.6:
                lines.append(f"{t:.3f} touch {finger} move {x:.1f} {y:.1f}")
            else:
                lines.append(f"{t:.3f} touch {finger} {rng.choice(('up', 'cancel'))}")
                touches.discard(finger)
        elif kind < 0.65:
            key = rng.choice(KEYS)
            lines.append(f"{t:.3f} key {'up' if key in keys else 'down'} {key}")
            keys ^= {key}
        elif kind < 0.75:
            if not pad:
                lines.append(f"{t:.3f} pad 0 connect")
                pad = True
            elif rng.random() < 0.1:
                lines.append(f"{t:.3f} pad 0 disconnect")
                pad = False
            else:
                lines.append(f"{t:.3f} pad 0 axis lefty {rng.uniform(-1, 1):.2f}")
        elif kind < 0.93:
            lines.append(f"{t:.3f} control {rng.choice(CONTROLS)}")
        elif kind < 0.97:
            lines.append(f"{t:.3f} resize {rng.randrange(480, 2560)} {rng.randrange(240, 1440)}")
        else:
            lines.append(f"{t:.3f} back")
    return "\n".join(lines) + "\n"


def run(*args):
    p = subprocess.run([RALLY, *args], capture_output=True, text=True, timeout=120)
    if p.returncode != 0:
        raise AssertionError(f"rally {' '.join(args)} exited {p.returncode}: {p.stderr}")
    return p


def lines(path):
    with open(path) as f:
        return f.read().splitlines()


class Determinism(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="rally_determinism_")
        self.tmp = self.dir.name
        self.maxDiff = None

    def tearDown(self):
        self.dir.cleanup()

    def check(self, scene, fps):
        rng = random.Random(f"{SEED}-{scene}-{fps}")
        differ = []
        for k in range(SESSIONS_PER_CASE):
            seed = rng.randrange(1 << 31)
            script, rec = os.path.join(self.tmp, f"{k}.txt"), os.path.join(self.tmp, f"{k}.rec")
            live, again = os.path.join(self.tmp, f"{k}.jsonl"), os.path.join(
                self.tmp, f"{k}-again.jsonl"
            )
            with open(script, "w") as f:
                f.write(random_script(rng))
            run(
                "--headless",
                "--scene",
                str(scene),
                "--fps",
                str(fps),
                "--seed",
                str(seed),
                "--seconds",
                str(SESSION_SECONDS),
                "--script",
                script,
                "--data-dir",
                os.path.join(self.tmp, "data"),
                "--record",
                rec,
                "--trace",
                live,
            )
            run("--headless", "--replay", rec, "--trace", again)
            a, b = lines(live), lines(again)
            if a != b:
                at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
                differ.append(
                    f"session {k} (seed {seed}): line {at + 1} of {len(a)}: "
                    f"{a[at] if at < len(a) else '(none)'} | {b[at] if at < len(b) else '(none)'}"
                )
        self.assertEqual(differ, [], f"scene {scene} at {fps} fps: the replays differ")


def make_case(scene, fps):
    def test(self):
        self.check(scene, fps)

    test.__name__ = f"test_from_scene_{scene}_at_{fps}_fps"
    return unittest.expectedFailure(test) if scene in KNOWN_TO_DIFFER_FROM_SCENE else test


for _scene in SCENES:
    for _fps in FPS:
        _case = make_case(_scene, _fps)
        setattr(Determinism, _case.__name__, _case)


if __name__ == "__main__":
    RALLY = os.path.abspath(sys.argv.pop(1))
    SEED = int(sys.argv.pop(1)) if len(sys.argv) > 1 else random.randrange(1 << 30)
    print(
        f"determinism_test: seed {SEED} (rerun with: determinism_test.py RALLY {SEED})",
        file=sys.stderr,
    )
    unittest.main(verbosity=2)
