#!/usr/bin/env python3
"""Writes the traces of a fixed set of headless sessions into a folder, one
file a session, so that two builds can be compared with `diff -r`: a change
that is only a rename or a move must leave every trace byte for byte the same.

Usage: sessions.py PATH_TO_RALLY OUT_DIR
"""
import os
import subprocess
import sys
import tempfile

# Both modes from the menu and back, paddles by pointer, touch, keys and pad,
# resizes and density changes, the back key, and the vibration switch.
MENU_ROUND_TRIPS = """\
3.0 control TimerModeButton
3.2 control LeftPlayerToggle
3.4 control StartButton
5.0 press 200 500
5.5 move 200 200
7.0 release
9.0 resize 1920 1080
12.0 key down Up
12.5 key up Up
20.0 resize 844 390
30.0 resize 1280 720
40.0 back
45.0 control KnockoutModeButton
45.2 control RightPlayerToggle
45.4 control StartButton
47.0 touch 1 down 1100 300
47.5 touch 1 move 1100 600
48.0 touch 1 up
49.0 pad 0 connect
49.1 pad 0 axis lefty -1
50.0 pad 0 axis lefty 0
51.0 pad 0 button a down
51.1 pad 0 button a up
150.0 control VibrationSwitch
151.0 control Background3
151.5 control LeftBlue
152.0 control TimerModeButton
152.5 control StartButton
"""

PHONE = """\
3.0 control StartButton
6.0 touch 1 down 300 300
6.4 touch 1 move 300 900
7.0 touch 1 up
15.0 resize 1170 2532
20.0 resize 2532 1170
"""


def main():
    rally, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="rally_sessions_") as tmp:

        def script(name, text):
            p = os.path.join(tmp, name)
            with open(p, "w") as f:
                f.write(text)
            return p

        sessions = {
            "splash_menu": ["--seconds", "20", "--seed", "3"],
            "timer": ["--scene", "2", "--seed", "1", "--seconds", "120"],
            "knockout": ["--scene", "3", "--seed", "2", "--seconds", "120", "--fps", "144"],
            "round_trips": [
                "--seed",
                "4",
                "--seconds",
                "260",
                "--script",
                script("r.txt", MENU_ROUND_TRIPS),
            ],
            "phone": [
                "--seed",
                "5",
                "--seconds",
                "40",
                "--screen",
                "2532x1170",
                "--density",
                "3",
                "--script",
                script("p.txt", PHONE),
            ],
            "recorded": [
                "--seed",
                "6",
                "--seconds",
                "100",
                "--fps",
                "30",
                "--script",
                script("r2.txt", MENU_ROUND_TRIPS),
                "--record",
                os.path.join(tmp, "s.rec"),
            ],
        }
        for name, args in sessions.items():
            data = os.path.join(tmp, "data-" + name)
            os.makedirs(data)
            subprocess.run(
                [
                    rally,
                    "--headless",
                    "--data-dir",
                    data,
                    *args,
                    "--trace",
                    os.path.join(out, name + ".jsonl"),
                ],
                check=True,
            )
        subprocess.run(
            [
                rally,
                "--headless",
                "--replay",
                os.path.join(tmp, "s.rec"),
                "--trace",
                os.path.join(out, "replayed.jsonl"),
            ],
            check=True,
        )


if __name__ == "__main__":
    main()
