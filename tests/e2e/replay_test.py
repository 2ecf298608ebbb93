#!/usr/bin/env python3
"""End-to-end tests of session recordings: a headless session recorded with
--record and run again with --replay gives the same trace, event for event and
frame for frame; damaged, cut and foreign recordings are refused or replayed
up to their damage, never further.

Usage: replay_test.py PATH_TO_RALLY
"""
import os
import random
import re
import resource
import signal
import subprocess
import sys
import tempfile
import unittest

RALLY = None

# Splash until 2.5 s, then the menu (which sets itself up in its first frame).
SESSIONS = {
    # The timer mode: a drag on the person's paddle, a resize, Escape to the menu.
    "timer_drag_resize_back": """
        3.0 control TimerModeButton
        3.2 control StartButton
        6.0 press 1000 360
        6.3 move 1000 550
        6.6 move 1010 200
        7.5 release
        8.0 resize 1600 900
        8.5 insets 44 0 44 21.5
        9.0 press 1300 450
        9.5 move 1300 100
        10.0 release
        12.0 back
    """,
    # The knockout mode for two people on touches, back to the menu, and a
    # second match in the other mode.
    "knockout_touches_round_trip": """
        3.0 control KnockoutModeButton
        3.1 control LeftPlayerToggle
        3.3 control StartButton
        5.0 touch 0 down 200 300
        5.0 touch 1 down 1100 300
        5.5 touch 0 move 200 600
        5.5 touch 1 move 1100 100
        7.0 touch 0 up
        7.2 touch 1 cancel
        11.0 back
        13.0 control TimerModeButton
        13.5 control StartButton
        18.0 back
    """,
    # Keys and a game pad in a two-person match: W and the arrows, the pad's
    # stick and d-pad, unplugged and back, its B button to the menu.
    "keys_pad_back": """
        3.0 control LeftPlayerToggle
        3.2 control StartButton
        5.0 key down W
        5.0 key down Down
        5.6 key up W
        5.7 key up Down
        6.0 pad 0 connect
        6.1 pad 0 axis lefty -0.75
        6.8 pad 0 axis lefty 0.3
        7.0 pad 0 button dpup down
        7.4 pad 0 button dpup up
        7.5 pad 0 disconnect
        8.0 pad 0 connect
        9.0 pad 0 button b down
        9.1 pad 0 button b up
    """,
    # A stored setting, computer against computer, then Quit.
    "settings_demo_quit": """
        3.0 control VibrationSwitch
        3.1 control LeftCpuToggle
        3.2 control RightCpuToggle
        3.4 control StartButton
        14.0 back
        16.0 control QuitButton
        16.5 control QuitConfirm
    """,
}


def run(*args, check=True, **kw):
    p = subprocess.run([RALLY, *args], capture_output=True, text=True, timeout=120, **kw)
    if check and p.returncode != 0:
        raise AssertionError(f"rally {' '.join(args)} exited {p.returncode}: {p.stderr}")
    return p


def lines(path):
    with open(path) as f:
        return [line for line in f if line.strip()]


class Replay(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="rally_replay_")
        self.tmp = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.tmp, name)

    def record(self, name, seed=11):
        s = self.path(name + ".txt")
        with open(s, "w") as f:
            f.write("\n".join(line.strip() for line in SESSIONS[name].strip().splitlines()) + "\n")
        rec, trace = self.path(name + ".rec"), self.path(name + ".jsonl")
        run(
            "--headless",
            "--script",
            s,
            "--seed",
            str(seed),
            "--data-dir",
            self.path("data"),
            "--record",
            rec,
            "--trace",
            trace,
        )
        return rec, trace

    def replay(self, rec, *extra, check=True):
        trace = self.path("replay.jsonl")
        if os.path.exists(trace):
            os.remove(trace)
        home = self.path("home")
        os.makedirs(home, exist_ok=True)
        env = dict(os.environ, HOME=home)
        env.pop("XDG_DATA_HOME", None)
        p = run("--headless", "--replay", rec, "--trace", trace, *extra, check=check, env=env)
        return p, trace

    def test_a_replay_gives_the_recorded_sessions_trace(self):
        expect = {
            "timer_drag_resize_back": [
                '"index":2',
                '"event":"resize","width":1600',
                '"clip":"paddle"',
                '"event":"safe_area","left":44,"top":0,"right":44,"bottom":21.5',
            ],
            "knockout_touches_round_trip": [
                '"index":3',
                '"index":2',
                '"object":"LeftPlayerToggle"',
            ],
            "keys_pad_back": ['"index":2', '"object":"LeftPlayerToggle"'],
            "settings_demo_quit": [
                '"event":"store","key":"v","value":1',
                '"line":"1"',
                '"object":"QuitConfirm"',
            ],
        }
        for name in SESSIONS:
            with self.subTest(name):
                rec, live = self.record(name)
                p, again = self.replay(rec)
                self.assertEqual(p.stderr, "")
                a, b = lines(live), lines(again)
                self.assertEqual(len(a), len(b))
                for i, (x, y) in enumerate(zip(a, b)):
                    self.assertEqual(x, y, f"trace line {i + 1}")
                text = "".join(a)
                for what in expect[name]:
                    self.assertIn(what, text)
                # Back in the menu at the end (or quit from it).
                scenes = re.findall(r'"event":"scene","index":(\d)', text)
                self.assertEqual(scenes[-1], "1")
                # The replay keeps its settings in memory: nothing is written
                # where the player's own settings live.
                self.assertEqual(os.listdir(self.path("home")), [])

    def test_records_on_file_replay_as_the_run_read_them(self):
        # The records card shows what the data folder held at the start; a
        # replay, which never reads the player's folder, shows the same.
        os.makedirs(self.path("data"), exist_ok=True)
        with open(self.path("data/records.txt"), "w") as f:
            f.write("w1t=3\nl1t=2\nbest=7\n")
        s, rec, live = self.path("r.txt"), self.path("r.rec"), self.path("r.jsonl")
        with open(s, "w") as f:
            f.write(
                "3.0 control IntroButton\n3.5 control OptionsButton\n4.0 control RecordsButton\n"
            )
        run(
            "--headless",
            "--script",
            s,
            "--seconds",
            "5",
            "--data-dir",
            self.path("data"),
            "--record",
            rec,
            "--trace",
            live,
        )
        with open(rec) as f:
            header = f.read().split("begin\n")[0]
        self.assertIn("file records.txt w1t 3\n", header)
        p, again = self.replay(rec)
        self.assertEqual(p.stderr, "")
        self.assertIn('"object":"RecordsNormalTimer","text":"3 - 2"', "".join(lines(live)))
        self.assertEqual(lines(again), lines(live))

    def test_a_session_that_starts_in_a_match_replays_alike(self):
        # Opening a match runs a frame of the menu by itself, which the replay's
        # opening runs again: the recording begins after it. One made before it
        # was left out holds it as frame 1, and replays alike too.
        for scene, fps in (("2", "60"), ("3", "144")):
            with self.subTest(scene=scene):
                rec, live = self.path(scene + ".rec"), self.path(scene + ".jsonl")
                run(
                    "--headless",
                    "--scene",
                    scene,
                    "--seed",
                    "1",
                    "--seconds",
                    "5",
                    "--fps",
                    fps,
                    "--data-dir",
                    self.path("data"),
                    "--record",
                    rec,
                    "--trace",
                    live,
                )
                with open(rec) as f:
                    text = f.read()
                self.assertIn("begin\nframe 2 ", text)
                old = self.path(scene + "-old.rec")
                with open(old, "w") as f:
                    f.write(text.replace("begin\n", "begin\nframe 1 0\n"))
                for r in (rec, old):
                    p, again = self.replay(r)
                    self.assertEqual(p.stderr, "")
                    self.assertEqual(lines(again), lines(live), r)
        # A recording whose frames do not follow from the scene it opens stops there.
        with open(self.path("late.rec"), "w") as f:
            f.write(text.replace("begin\nframe 2 ", "begin\nframe 5 "))
        p, again = self.replay(self.path("late.rec"))
        self.assertIn("the recording's frame 5 comes where this replay runs frame 2", p.stderr)

    def test_a_recording_cut_anywhere_replays_up_to_the_cut_and_says_so(self):
        rec, live = self.record("timer_drag_resize_back")
        with open(rec, "rb") as f:
            data = f.read()
        body = data.index(b"begin\n") + len(b"begin\n")
        lines_end = [i + 1 for i in range(body, len(data) - 1) if data[i : i + 1] == b"\n"]
        rng = random.Random(20261223)
        cuts = sorted(rng.sample(range(body, len(data) - 1), 6)) + [rng.choice(lines_end), body]
        full = [line for line in lines(live)]
        for cut in cuts:
            with self.subTest(cut=cut):
                cutrec = self.path("cut.rec")
                with open(cutrec, "wb") as f:
                    f.write(data[:cut])
                p, again = self.replay(cutrec)
                self.assertEqual(p.returncode, 0, p.stderr)
                m = re.search(
                    r"warning: .*without its end line.*replayed the (\d+) frames before it",
                    p.stderr,
                )
                self.assertTrue(m, p.stderr)
                frames = int(m.group(1))
                # Every complete frame before the cut, and nothing after it.
                done = data[:cut]
                self.assertEqual(frames, done[: done.rfind(b"\n") + 1].count(b"\nframe "))
                want = [x for x in full if int(re.search(r'"frame":(\d+)', x).group(1)) <= frames]
                self.assertEqual(lines(again), want)
        # A cut inside the header leaves nothing to replay.
        with open(self.path("cut.rec"), "wb") as f:
            f.write(data[: body - 3])
        p, again = self.replay(self.path("cut.rec"), check=False)
        self.assertEqual(p.returncode, 2)
        self.assertIn("ends inside its header", p.stderr)
        self.assertFalse(os.path.exists(again))

    def test_foreign_damaged_or_misused_recordings_are_refused(self):
        rec, _ = self.record("settings_demo_quit")
        with open(rec) as f:
            text = f.read()

        def variant(name, new):
            p = self.path(name)
            with open(p, "w") as f:
                f.write(new)
            return p

        other = variant(
            "other.rec", re.sub(r"^version .*$", "version 0.0+0123456789ab", text, flags=re.M)
        )
        cases = [
            ([other], "was recorded by rally 0.0+0123456789ab and this is rally"),
            (
                [variant("v2.rec", text.replace("rally-recording 1", "rally-recording 2"))],
                "format '2'",
            ),
            ([variant("scene.rec", text.replace("\nscene 0\n", "\nscene 7\n"))], "no scene 7"),
            ([self.tmp], "not a regular file"),
            (["/proc/self/mem"], "/proc/self/mem: cannot read it: Input/output error"),
            ([self.path("missing.rec")], "cannot read the recording"),
            ([rec, "--seed", "3"], "--seed does not go with --replay"),
            ([rec, "--script", rec], "--script does not go with --replay"),
        ]
        for args, message in cases:
            with self.subTest(args[0] if len(args) == 1 else args[1]):
                p, trace = self.replay(*args, check=False)
                self.assertEqual(p.returncode, 2, p.stderr)
                self.assertIn(message, p.stderr)
                self.assertFalse(os.path.exists(trace), "ran before refusing")
        p = run("--replay", rec, check=False)
        self.assertEqual(p.returncode, 2)
        self.assertIn("--replay needs --headless", p.stderr)
        # Asked for, another version's recording is tried, with a warning.
        p, trace = self.replay(other, "--any-version")
        self.assertIn("warning: replaying a recording of rally 0.0+0123456789ab", p.stderr)
        self.assertTrue(os.path.exists(trace))

    def test_a_replay_that_goes_another_way_says_so(self):
        # The game quits early where the recorded run went on.
        rec, _ = self.record("settings_demo_quit")
        with open(rec) as f:
            text = f.read()
        early = text.replace("frame 199 ", "control QuitButton\nframe 199 ", 1)
        early = early.replace("frame 200 ", "control QuitConfirm\nframe 200 ", 1)
        p = self.path("early.rec")
        with open(p, "w") as f:
            f.write(early)
        r, _ = self.replay(p, check=False)
        self.assertEqual(r.returncode, 1)
        self.assertIn("the game quit at frame 200", r.stderr)
        self.assertIn("this replay went another way", r.stderr)

    def test_a_recording_that_cannot_be_written_fails_the_run(self):
        p = run("--headless", "--seconds", "1", "--record", "/dev/full", check=False)
        self.assertEqual(p.returncode, 2)
        self.assertIn("cannot write the recording /dev/full: not a regular file", p.stderr)

        # The disk fills up in the middle of the run: said at once, and the run fails.
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        rec = self.path("full.rec")
        p = subprocess.run(
            [RALLY, "--headless", "--seconds", "10", "--record", rec, "--seed", "1"],
            capture_output=True,
            text=True,
            timeout=60,
            preexec_fn=small_files,
        )
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertRegex(
            p.stderr, r"the recording .*full\.rec stopped at frame \d+: File too large"
        )
        self.assertEqual(p.stderr.count("stopped at frame"), 1)  # said at once, and only then
        r, _ = self.replay(rec)
        self.assertIn("without its end line", r.stderr)


if __name__ == "__main__":
    RALLY = sys.argv.pop(1)
    unittest.main(verbosity=2)
