#!/usr/bin/env python3
"""Runs killed with SIGKILL at random moments: the settings file is always
the old value or the new one, whole, with at most one temp file beside it;
a killed --record run leaves a recording that replays exactly its complete
frames, the trace the killed run wrote as far as it got.

Usage: kill_test.py PATH_TO_RALLY [SEED]
"""
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

RALLY = None
SEED = None

HEADER = "# rally settings\n"
# Pressed every frame from the menu's second second on: thousands of writes.
FLIPS = "".join(f"{1 + i / 60:.4f} control VibrationSwitch\n" for i in range(6000))
# From the menu into a timer match and back, again and again, with inputs.
SESSION = "".join(
    f"""{1 + k * 90}.0 control TimerModeButton
{1 + k * 90}.2 control StartButton
{4 + k * 90}.0 press 1000 360
{4 + k * 90}.5 move 1000 600
{5 + k * 90}.0 release
{6 + k * 90}.0 key down Up
{7 + k * 90}.0 key up Up
{8 + k * 90}.0 back
"""
    for k in range(40)
)


def frame_of(line):
    return int(re.search(r'"frame":(\d+)', line).group(1))


def whole_lines(path):
    """The lines written in full (a kill may land inside the last one)."""
    with open(path) as f:
        text = f.read()
    return text[: text.rfind("\n") + 1].splitlines(keepends=True)


class Killed(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="rally_kill_")
        self.tmp = self.dir.name
        self.rng = random.Random(SEED)

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.tmp, name)

    def start_and_kill(self, args, earliest, latest):
        """Starts rally and kills it after a random delay; True when it was
        still running then (the kill landed)."""
        p = subprocess.Popen([RALLY, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(self.rng.uniform(earliest, latest))
        p.send_signal(signal.SIGKILL)
        return p.wait() == -signal.SIGKILL

    def test_a_killed_run_leaves_the_old_or_the_new_setting_and_one_temp_file_at_most(self):
        script = self.path("flips.txt")
        with open(script, "w") as f:
            f.write(FLIPS)
        data = self.path("data")
        os.makedirs(data)
        settings = os.path.join(data, "settings.txt")
        wholes = {HEADER + "v=0\n", HEADER + "v=1\n"}
        landed, changed = 0, 0
        for i in range(30):
            with self.subTest(kill=i):
                old = self.rng.choice(sorted(wholes))
                for name in os.listdir(data):
                    os.remove(os.path.join(data, name))
                with open(settings, "w") as f:
                    f.write(old)
                landed += self.start_and_kill(
                    [
                        "--headless",
                        "--scene",
                        "1",
                        "--seconds",
                        "120",
                        "--script",
                        script,
                        "--data-dir",
                        data,
                    ],
                    0.02,
                    1.5,
                )
                with open(settings) as f:
                    text = f.read()
                self.assertIn(text, wholes)
                changed += text != old
                temps = [n for n in os.listdir(data) if n != "settings.txt"]
                self.assertLessEqual(len(temps), 1, temps)
                self.assertTrue(all(n.startswith("settings.txt.tmp-") for n in temps), temps)
                # The next run takes what is there and clears the dead run's temp file.
                p = subprocess.run(
                    [RALLY, "--headless", "--scene", "1", "--frames", "2", "--data-dir", data],
                    capture_output=True,
                    text=True,
                    timeout=60,
                )
                self.assertEqual(p.returncode, 0, p.stderr)
                self.assertEqual(os.listdir(data), ["settings.txt"])
        self.assertGreater(landed, 20, "the runs ended before their kills")
        self.assertGreater(changed, 0, "no kill came after a flip")

    def test_a_killed_recording_replays_exactly_its_complete_frames(self):
        script = self.path("session.txt")
        with open(script, "w") as f:
            f.write(SESSION)
        landed = 0
        for i in range(12):
            with self.subTest(kill=i):
                rec, live, again = (
                    self.path("k.rec"),
                    self.path("live.jsonl"),
                    self.path("again.jsonl"),
                )
                for p in (rec, live, again):
                    if os.path.exists(p):
                        os.remove(p)
                landed += self.start_and_kill(
                    [
                        "--headless",
                        "--scene",
                        "1",
                        "--seed",
                        str(self.rng.randrange(1 << 30)),
                        "--fps",
                        str(self.rng.choice((30, 60, 144))),
                        "--seconds",
                        "3600",
                        "--script",
                        script,
                        "--data-dir",
                        self.path("data"),
                        "--record",
                        rec,
                        "--trace",
                        live,
                    ],
                    0.05,
                    1.5,
                )
                with open(rec, "rb") as f:
                    data = f.read()
                complete = data[: data.rfind(b"\n") + 1]
                if b"\nend " in complete:
                    continue  # the run finished before its kill
                frames = complete.count(b"\nframe ")
                p = subprocess.run(
                    [RALLY, "--headless", "--replay", rec, "--trace", again],
                    capture_output=True,
                    text=True,
                    timeout=120,
                )
                self.assertEqual(p.returncode, 0, p.stderr)
                m = re.search(r"replayed the (\d+) frames before it", p.stderr)
                self.assertTrue(m, p.stderr)
                self.assertEqual(int(m.group(1)), frames)
                replayed, written = whole_lines(again), whole_lines(live)
                # The killed run wrote its trace up to some point in its last frame;
                # the replay runs that frame whole, and nothing after it.
                self.assertEqual(replayed[: len(written)], written)
                self.assertTrue(all(frame_of(x) <= frames for x in replayed))
        self.assertGreater(landed, 8, "the runs ended before their kills")


if __name__ == "__main__":
    RALLY = os.path.abspath(sys.argv.pop(1))
    SEED = int(sys.argv.pop(1)) if len(sys.argv) > 1 else random.randrange(1 << 30)
    print(f"kill_test: seed {SEED} (rerun with: kill_test.py RALLY {SEED})", file=sys.stderr)
    unittest.main(verbosity=2)
