#!/usr/bin/env python3
"""End-to-end tests of the real program in headless mode: the command line,
scripts, traces and the settings file across runs.

Usage: headless_test.py PATH_TO_RALLY
"""
import json
import os
import resource
import shlex
import signal
import subprocess
import sys
import tempfile
import unittest

RALLY = None


def run(*args, check=True):
    p = subprocess.run([RALLY, *args], capture_output=True, text=True, timeout=120)
    if check and p.returncode != 0:
        raise AssertionError(f"rally {' '.join(args)} exited {p.returncode}: {p.stderr}")
    return p


def events(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


class Cli(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="rally_cli_")
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.tmp, name)

    def fifo(self):
        p = self.path("fifo")
        if not os.path.exists(p):
            os.mkfifo(p)
        return p

    def script(self, text):
        p = self.path(f"s{len(os.listdir(self.tmp))}.txt")
        with open(p, "w") as f:
            f.write(text)
        return p

    def test_timer_scene_runs_and_traces(self):
        t = self.path("t.jsonl")
        run(
            "--headless",
            "--scene",
            "2",
            "--seconds",
            "5",
            "--trace",
            t,
            "--data-dir",
            self.tmp,
            "--seed",
            "1",
        )
        ev = events(t)
        self.assertTrue(all({"t", "frame", "event"} <= e.keys() for e in ev))
        self.assertIn(2, [e["index"] for e in ev if e["event"] == "scene"])
        self.assertTrue(any(e["event"] == "text" and e["text"].endswith("s") for e in ev))
        frames = [e["frame"] for e in ev]
        self.assertEqual(frames, sorted(frames))

    def test_bad_arguments_and_scripts_are_refused_before_anything_runs(self):
        cases = [
            (["--fps", "0"], "--fps"),
            (["--scene", "9"], "--scene"),
            (["--screen", "12x"], "--screen"),
            (["--headless", "--density", "0.1"], "--density"),
            (["--density", "3"], "--density needs --headless"),
            (["--bogus"], "unknown option"),
            (["--headless", "--script", self.script("0 press 1 2\n1 wiggle\n")], "line 2"),
            (["--headless", "--script", self.script("1 back\n0.5 back\n")], "line 2"),
            (["--headless", "--script", self.path("missing.txt")], "cannot read"),
            (["--headless", "--script", self.tmp], "not a regular file"),
            (["--headless", "--script", "/dev/zero"], "not a regular file"),
            (["--headless", "--script", self.fifo()], "not a regular file"),
            (["--headless", "--script", self.script("1e7 back\n")], "line 1: time must be"),
        ]
        for args, message in cases:
            t = self.path("never.jsonl")
            p = run(*args, "--trace", t, "--data-dir", self.tmp, check=False)
            self.assertEqual(p.returncode, 2, args)
            self.assertIn(message, p.stderr, args)
            self.assertFalse(os.path.exists(t), f"{args}: ran before refusing")

    def test_a_trace_that_cannot_be_written_fails_the_run(self):
        # The disk fills up in the middle of the run.
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        t = self.path("full.jsonl")
        p = subprocess.run(
            [RALLY, "--headless", "--seconds", "10", "--trace", t, "--data-dir", self.tmp],
            capture_output=True,
            text=True,
            timeout=60,
            preexec_fn=small_files,
        )
        self.assertEqual(p.returncode, 1)
        self.assertIn(f"cannot write trace {t}: File too large", p.stderr)

    def test_hostile_output_paths_are_refused_and_left_as_they_are(self):
        target = self.path("target")

        # What each output option is handed, and what it must leave as it was.
        def plain(name, text="keep me\n"):
            with open(self.path(name), "w") as f:
                f.write(text)
            return self.path(name)

        def link(name, to):
            os.symlink(to, self.path(name))
            return self.path(name)

        plain("target")
        os.link(target, self.path("hard"))
        os.mkdir(self.path("folder"))
        cases = [
            ("a link to a file", link("to_target", target), "a symbolic link"),
            ("a dangling link", link("dangling", self.path("nowhere")), "a symbolic link"),
            ("a hard-linked file", self.path("hard"), "a file with 2 names (hard links)"),
            ("a FIFO without a reader", self.fifo(), "not a regular file"),
            ("a folder", self.path("folder"), "a folder"),
            ("a device", "/dev/null", "not a regular file"),
        ]
        for option, what in (
            ("--record", "cannot write the recording"),
            ("--trace", "cannot write trace"),
        ):
            for name, path, why in cases:
                with self.subTest(option=option, case=name):
                    p = subprocess.run(
                        [
                            RALLY,
                            "--headless",
                            "--seconds",
                            "1",
                            option,
                            path,
                            "--data-dir",
                            self.tmp,
                        ],
                        capture_output=True,
                        text=True,
                        timeout=10,
                    )
                    self.assertEqual(p.returncode, 2, p.stderr)
                    self.assertIn(f"{what} {path}: {why}", p.stderr)
        with open(target) as f:
            self.assertEqual(f.read(), "keep me\n")
        self.assertFalse(os.path.lexists(self.path("nowhere")))
        self.assertEqual(os.listdir(self.path("folder")), [])
        # One file named by two options, by one name or two.
        rec = self.path("s.rec")
        run("--headless", "--seconds", "1", "--record", rec, "--data-dir", self.tmp)
        with open(rec) as f:
            recorded = f.read()
        script = plain("s.txt", "1 back\n")
        os.mkdir(self.path("sub"))
        twice = [
            (["--replay", rec, "--record", rec], "--record and --replay name one file"),
            (
                ["--replay", rec, "--trace", os.path.join(self.tmp, "sub", "..", "s.rec")],
                "--trace and --replay name one file",
            ),
            (
                [
                    "--seconds",
                    "1",
                    "--record",
                    self.path("new"),
                    "--trace",
                    self.path("sub/../new"),
                ],
                "--trace and --record name one file",
            ),
            (
                ["--script", script, "--record", "./" + os.path.relpath(script)],
                "--script and --record",
            ),
            (
                ["--seconds", "1", "--trace", self.path("hard"), "--record", target],
                "--trace and --record",
            ),
            (
                [
                    "--seconds",
                    "1",
                    "--trace",
                    self.path("d/settings.txt"),
                    "--data-dir",
                    self.path("d"),
                ],
                "--trace and the settings file of --data-dir",
            ),
        ]
        for args, message in twice:
            with self.subTest(args=args):
                p = run("--headless", *args, check=False)
                self.assertEqual(p.returncode, 2, p.stderr)
                self.assertIn(message, p.stderr)
        with open(rec) as f:
            self.assertEqual(f.read(), recorded)
        self.assertFalse(os.path.exists(self.path("new")))
        # A regular file of one name is the user's to overwrite.
        mine = plain("mine.rec")
        run("--headless", "--seconds", "1", "--record", mine, "--trace", plain("old.jsonl"))
        with open(mine) as f:
            self.assertTrue(f.read().startswith("rally-recording 1\n"))

    def test_options_that_name_a_file_refuse_an_empty_one(self):
        for option in (
            "--replay",
            "--record",
            "--trace",
            "--script",
            "--frame-times",
            "--data-dir",
        ):
            with self.subTest(option):
                p = run("--headless", "--seconds", "1", option, "", check=False)
                self.assertEqual(p.returncode, 2, p.stderr)
                self.assertIn(f"{option} takes the name of a", p.stderr)

    def test_menu_choices_carry_into_the_match(self):
        # Wait for the menu, pick colours, the knockout mode and two computers, start.
        s = self.script(
            "\n".join(
                [
                    "3.0 control LeftPink",
                    "3.1 control RightBlue",
                    "3.2 control Background4",
                    "3.3 control KnockoutModeButton",
                    "3.4 control LeftCpuToggle",
                    "3.5 control RightCpuToggle",
                    "4.0 control StartButton",
                    "12.0 back",
                ]
            )
            + "\n"
        )
        t = self.path("t.jsonl")
        run("--headless", "--script", s, "--trace", t, "--data-dir", self.tmp, "--seed", "5")
        ev = events(t)
        press = next(e for e in ev if e["event"] == "control" and e["object"] == "StartButton")
        match = next(e for e in ev if e["event"] == "scene" and e["index"] == 3)
        self.assertAlmostEqual(match["t"] - press["t"], 0.5, delta=1.5 / 60)
        menu_colours = {
            e["object"]: e["colour"] for e in ev if e["event"] == "colour" and e["t"] < match["t"]
        }
        in_match = {
            e["object"]: e["colour"] for e in ev if e["event"] == "colour" and e["t"] >= match["t"]
        }
        self.assertEqual(in_match["Player 1"], menu_colours["LeftPaddlePreview"])
        self.assertEqual(in_match["Player 2"], menu_colours["RightPaddlePreview"])
        self.assertNotEqual(in_match["Player 1"], in_match["Player 2"])
        # Two computers: every paddle contact logs "1".
        self.assertTrue(
            any(e["event"] == "log" and e["line"] == "1" and e["t"] > match["t"] for e in ev)
        )
        back = [e["index"] for e in ev if e["event"] == "scene"]
        self.assertEqual(back[-1], 1)

    def test_vibration_setting_survives_a_restart(self):
        flip = self.script("3.0 control VibrationSwitch\n")
        t1 = self.path("t1.jsonl")
        run("--headless", "--script", flip, "--data-dir", self.tmp, "--seconds", "4", "--trace", t1)
        self.assertIn(
            {"key": "v", "value": 1},
            [{"key": e["key"], "value": e["value"]} for e in events(t1) if e["event"] == "store"],
        )
        t2 = self.path("t2.jsonl")
        run("--headless", "--seconds", "4", "--trace", t2, "--data-dir", self.tmp)
        self.assertNotIn("VibrationOn", [e["object"] for e in events(t2) if e["event"] == "shown"])
        t3 = self.path("t3.jsonl")
        run(
            "--headless",
            "--scene",
            "2",
            "--seconds",
            "40",
            "--trace",
            t3,
            "--data-dir",
            self.tmp,
            "--seed",
            "2",
        )
        ev = events(t3)
        self.assertTrue(any(e["event"] == "sound" and e["clip"] == "wall" for e in ev))
        self.assertFalse(any(e["event"] == "vibrate" for e in ev))

    def test_sizes_hold_in_points_on_phones_and_desktops(self):
        # Every control at least 44 points each way, every text at least 12,
        # nothing cut by the screen's edges, the texts of a match inside its
        # walls, and each paddle the same share of the width in from its edge
        # (110 pixels of a 1280 desktop), never under 44 points.
        screens = [
            (2532, 1170, 3),  # 844 x 390 points: a phone held sideways
            (2001, 1125, 3),  # 667 x 375 points: a 4.7-inch phone
            (2001, 1500, 3),  # 4:3
            (2625, 1125, 3),  # 21:9
            (1280, 720, 1),  # desktop windows
            (1024, 768, 1),
            (3440, 1440, 1),
            (1170, 2532, 3),  # held upright ("play upright anyway")
        ]
        for w, h, d in screens:
            for scene in ("0", "1", "2", "3"):
                upright = h > w
                if upright and scene == "1":
                    continue  # the page's veil covers the menu
                with self.subTest(screen=f"{w}x{h}@{d}", scene=scene):
                    t = self.path(f"sizes{w}x{h}s{scene}.jsonl")
                    run(
                        "--headless",
                        "--scene",
                        scene,
                        "--screen",
                        f"{w}x{h}",
                        "--density",
                        str(d),
                        "--seconds",
                        "1",
                        "--trace",
                        t,
                        "--data-dir",
                        self.tmp,
                        "--seed",
                        "3",
                    )
                    ev = events(t)
                    self.assertIn(
                        {"width": w, "height": h, "density": d},
                        [
                            {k: e[k] for k in ("width", "height", "density")}
                            for e in ev
                            if e["event"] == "resize"
                        ],
                    )
                    last = max(e["frame"] for e in ev if e["event"].endswith("_rect"))
                    now = [e for e in ev if e["frame"] == last and e.get("active", True)]
                    controls = [e for e in now if e["event"] == "control_rect"]
                    texts = [e for e in now if e["event"] == "text_rect"]
                    self.assertTrue(texts or scene == "3")  # a knockout match draws its lives
                    for c in controls:
                        self.assertGreaterEqual(min(c["w"], c["h"]), 44 * d - 0.01, c)
                        if c["w"] < w or c["h"] < h:  # not one that takes the whole screen
                            self.assertTrue(
                                c["x"] >= -0.5
                                and c["y"] >= -0.5
                                and c["x"] + c["w"] <= w + 0.5
                                and c["y"] + c["h"] <= h + 0.5,
                                c,
                            )
                    # Inside the screen; in a match, between the walls' faces.
                    match = scene in ("2", "3")
                    floor, ceiling = (0.045 * h, 0.955 * h) if match else (0, h)
                    for x in texts:
                        self.assertGreaterEqual(x["size"], 12 * d - 0.01, x)
                        self.assertTrue(
                            x["x"] >= -0.5
                            and x["x"] + x["w"] <= w + 0.5
                            and x["y"] >= floor - 0.5
                            and x["y"] + x["h"] <= ceiling + 0.5,
                            x,
                        )
                    if scene == "1":
                        self.assertGreaterEqual(len(controls), 20)
                    if not match:
                        continue
                    paddles = {
                        e["object"]: e
                        for e in now
                        if e["event"] == "sprite_rect" and e["object"] in ("Player 1", "Player 2")
                    }
                    left = paddles["Player 1"]["x"] + paddles["Player 1"]["w"] / 2
                    right = w - (paddles["Player 2"]["x"] + paddles["Player 2"]["w"] / 2)
                    self.assertAlmostEqual(left, right, delta=1)
                    self.assertGreaterEqual(left, 44 * d - 0.01)
                    if not upright:
                        self.assertAlmostEqual(left / w, 110 / 1280, delta=0.001)

    def test_corrupt_settings_read_as_vibration_on(self):
        with open(self.path("settings.txt"), "w") as f:
            f.write("v=\x00\x01garbage\n")
        t = self.path("t.jsonl")
        run(
            "--headless",
            "--scene",
            "2",
            "--seconds",
            "40",
            "--trace",
            t,
            "--data-dir",
            self.tmp,
            "--seed",
            "2",
        )
        self.assertTrue(any(e["event"] == "vibrate" for e in events(t)))


def readme_blocks():
    """The fenced code blocks of the README and the reference in docs/, each
    with the heading above it."""
    root = os.path.join(os.path.dirname(__file__), "..", "..")
    docs = os.path.join(root, "docs")
    text = ""
    for path in [os.path.join(root, "README.md")] + sorted(
        os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md")
    ):
        with open(path) as f:
            text += f.read() + "\n"
    blocks, heading, inside = [], "", None
    for line in text.splitlines():
        if line.startswith("```"):
            if inside is None:
                inside = []
            else:
                blocks.append((heading, "\n".join(inside) + "\n"))
                inside = None
        elif inside is not None:
            inside.append(line)
        elif line.startswith("#"):
            heading = line.lstrip("#").strip()
    return blocks


class Readme(unittest.TestCase):
    """Every example of the README and the docs runs as written."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="rally_readme_")
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def test_script_examples_run(self):
        scripts = [b for h, b in readme_blocks() if h == "Script format"]
        self.assertTrue(scripts)
        for text in scripts:
            s = os.path.join(self.tmp, "readme_script.txt")
            with open(s, "w") as f:
                f.write(text)
            t = os.path.join(self.tmp, "t.jsonl")
            run("--headless", "--script", s, "--trace", t, "--data-dir", self.tmp, "--seed", "1")
            ev = events(t)
            # Every named control was there to press.
            for line in text.splitlines():
                words = line.split("#")[0].split()
                if len(words) > 2 and words[1] == "control":
                    name = " ".join(words[2:])
                    self.assertIn(
                        {"object": name, "found": True},
                        [
                            {"object": e["object"], "found": e.get("found")}
                            for e in ev
                            if e["event"] == "control"
                        ],
                        line,
                    )

    def test_command_examples_run(self):
        commands = [
            line
            for _, b in readme_blocks()
            for line in b.splitlines()
            if line.startswith("rally ") and "[" not in line
        ]
        for line in commands:
            args = shlex.split(line.split(" #")[0])[1:]
            p = subprocess.run(
                [RALLY, *args],
                capture_output=True,
                text=True,
                timeout=120,
                cwd=self.tmp,
                env={**os.environ, "XDG_DATA_HOME": self.tmp},
            )
            self.assertEqual(p.returncode, 0, f"{line}: {p.stderr}")


if __name__ == "__main__":
    RALLY = sys.argv.pop(1)
    unittest.main(verbosity=2)
