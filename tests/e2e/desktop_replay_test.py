#!/usr/bin/env python3
"""End-to-end test of recordings from a real window: a session played under
Xvfb with xdotool (mouse and keys, real and uneven frame times) is recorded,
then replayed headless; the replay's trace must equal the live run's, event
for event and frame for frame.

Usage: desktop_replay_test.py PATH_TO_RALLY   (exit 77: skipped)
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from windowed import (  # noqa: E402
    Recording,
    Trace,
    close_window,
    fail,
    open_display,
    press_control,
    wind_up,
)

W, H = 1280, 720


def replayed_alike(rally, rec, live, work):
    """Replays `rec` headless; its trace must be the live run's, line for line."""
    again = Trace(os.path.join(work, "again.jsonl"))
    if os.path.exists(again.path):
        os.remove(again.path)
    p = subprocess.run(
        [rally, "--headless", "--replay", rec, "--trace", again.path],
        capture_output=True,
        text=True,
        timeout=60,
    )
    if p.returncode != 0 or p.stderr:
        fail(f"the replay of {rec} exited {p.returncode}: {p.stderr}")
    a, b = live.lines(), again.lines()
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            fail(f"{rec}: trace line {i + 1} differs:\n  live:   {x}\n  replay: {y}")
    if len(a) != len(b):
        fail(f"{rec}: the live trace has {len(a)} lines, the replay's {len(b)}")
    return a


def main():
    if len(sys.argv) < 2:
        fail("usage: desktop_replay_test.py PATH_TO_RALLY")
    rally = sys.argv[1]
    xvfb, env = open_display(W, H, ("xdotool",))
    work = tempfile.mkdtemp(prefix="rally_e2e_replay_")
    live, rec = Trace(os.path.join(work, "live.jsonl")), Recording(
        os.path.join(work, "session.rec")
    )
    game = None
    ok = False
    try:
        game = subprocess.Popen(
            [
                rally,
                "--trace",
                live.path,
                "--record",
                rec.path,
                "--data-dir",
                os.path.join(work, "data"),
                "--screen",
                f"{W}x{H}",
            ],
            env=env,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
        )
        xdo = lambda *a: subprocess.run(["xdotool", *a], env=env, check=True, capture_output=True)
        menu = live.wait_for(lambda e: e["event"] == "scene" and e["index"] == 1, 10, "the menu")
        time.sleep(0.5)
        rects = {
            e["object"]: e
            for e in live.events()
            if e["event"] == "control_rect" and e.get("active") and e["t"] >= menu["t"]
        }
        for name in ("KnockoutModeButton", "StartButton"):
            if name not in rects:
                fail(f"no {name} in the menu: " + ", ".join(rects))
        # The knockout mode, then a match; the person then drags the right
        # paddle about.
        press_control(xdo, live, rec, rects["KnockoutModeButton"], H)
        press_control(xdo, live, rec, rects["StartButton"], H)
        match = live.wait_for(
            lambda e: e["event"] == "scene" and e["index"] == 3, 5, "the knockout match"
        )
        time.sleep(1.0)
        xdo("mousemove", str(W - 200), "150")
        xdo("mousedown", "1")
        for y in range(150, H - 100, 60):
            xdo("mousemove", str(W - 200), str(y))
            time.sleep(0.05)
        xdo("mouseup", "1")
        time.sleep(0.5)
        xdo("key", "space")
        xdo("key", "Escape")
        live.wait_for(
            lambda e: e["event"] == "scene" and e["index"] == 1 and e["t"] > match["t"],
            5,
            "the menu after Escape",
        )
        time.sleep(0.7)
        close_window(game)

        steps = [line.split()[2] for line in rec.lines() if line.startswith("frame ")]
        keys = [line.strip() for line in rec.lines() if line.startswith("key ")]
        for k in ("key down Space", "key up Space", "key down Escape", "key up Escape"):
            if k not in keys:
                fail(f"no '{k}' in the recording: " + ", ".join(keys))
        if len(set(steps)) < 3:
            fail("the window's frames all took the same time: " + ", ".join(sorted(set(steps))[:5]))
        a = replayed_alike(rally, rec.path, live, work)
        # A window that opens in a match: opening it runs a frame of the menu
        # first, which the replay's opening runs too.
        for scene in ("2", "3"):
            live2 = Trace(os.path.join(work, f"live{scene}.jsonl"))
            rec2 = os.path.join(work, f"s{scene}.rec")
            p = subprocess.run(
                [
                    rally,
                    "--scene",
                    scene,
                    "--frames",
                    "150",
                    "--trace",
                    live2.path,
                    "--record",
                    rec2,
                    "--data-dir",
                    os.path.join(work, "data"),
                    "--screen",
                    f"{W}x{H}",
                ],
                env=env,
                capture_output=True,
                text=True,
                timeout=60,
            )
            if p.returncode != 0:
                fail(f"the window opening scene {scene} exited {p.returncode}: {p.stderr}")
            replayed_alike(rally, rec2, live2, work)
        kinds = {e["event"] for e in live.events()}
        for k in ("scene", "control", "sound", "colour", "resize"):
            if k not in kinds:
                fail(f"no {k} event in the session: the test played too little")
        ok = True
        print(
            f"PASS: {len(steps)} frames of a played session, replayed headless to the same "
            f"{len(a)} trace lines"
        )
    finally:
        wind_up(game, xvfb, ok, work)


if __name__ == "__main__":
    main()
