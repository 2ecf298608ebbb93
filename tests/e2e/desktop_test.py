#!/usr/bin/env python3
"""End-to-end test of the real program: a real window under Xvfb, driven by
xdotool like a person with a mouse and a keyboard, checked through screenshots
and the trace.

Usage: desktop_test.py PATH_TO_RALLY [OUT_DIR]   (exit 77: skipped)
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from windowed import fail, skip, trace_events, wind_up  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

W, H = 1280, 720


class Trace:
    def __init__(self, path):
        self.path = path

    def events(self):
        return trace_events(self.path)

    def wait_for(self, pred, timeout, what):
        end = time.time() + timeout
        while time.time() < end:
            for e in self.events():
                if pred(e):
                    return e
            time.sleep(0.05)
        fail("timed out waiting for " + what)

    def scene_loads(self):
        return [e["index"] for e in self.events() if e["event"] == "scene"]


def run(cmd, **kw):
    r = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        fail(f"{cmd[0]} exited {r.returncode}: {r.stderr.strip()}")
    return r.stdout


def screenshot(path, env):
    """The whole virtual screen; `env` names its display."""
    run(["import", "-window", "root", path], env=env)


def spread(path):
    """Standard deviation of the picture: near 0 for a blank screen."""
    return float(run(["convert", path, "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"]))


def colour_box(path, rgba, crop):
    """Bounding box (x, y, w, h), in screen pixels from the top, of pixels near `rgba` inside crop."""
    cx, cy, cw, ch = crop
    r, g, b = (int(round(v * 255)) for v in rgba[:3])
    geom = run(["convert", path, "-crop", f"{cw}x{ch}+{cx}+{cy}", "+repage", "-fuzz", "12%",
                "-fill", "white", "-opaque", f"rgb({r},{g},{b})", "-fill", "black", "+opaque", "white",
                "-format", "%@", "info:"]).strip()
    size, _, rest = geom.partition("+")
    w, h = (int(v) for v in size.split("x"))
    x, y = (int(v) for v in rest.split("+"))
    if w <= 1 and h <= 1:
        return None
    return (cx + x, cy + y, w, h)


def main():
    if len(sys.argv) < 2:
        fail("usage: desktop_test.py PATH_TO_RALLY [OUT_DIR]")
    rally = sys.argv[1]
    for tool in ("Xvfb", "xdotool", "import", "convert"):
        if not shutil.which(tool):
            skip(tool + " is missing (./scripts/setup.sh installs it)")
    work = tempfile.mkdtemp(prefix="rally_e2e_")
    out = sys.argv[2] if len(sys.argv) > 2 else work
    os.makedirs(out, exist_ok=True)
    xvfb, display = start_xvfb(W, H)
    if not xvfb:
        skip("Xvfb did not start")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", SDL_FRAMEBUFFER_ACCELERATION="0")
    env.pop("SDL_VIDEODRIVER", None)
    trace = Trace(os.path.join(work, "t.jsonl"))
    game = subprocess.Popen([rally, "--trace", trace.path, "--data-dir", os.path.join(work, "data"),
                             "--seed", "7", "--screen", f"{W}x{H}"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    ok = False
    try:
        xdo = lambda *a: run(["xdotool", *a], env=env)
        # The splash gives way to the menu.
        trace.wait_for(lambda e: e["event"] == "scene" and e["index"] == 0, 10, "the splash scene")
        menu = trace.wait_for(lambda e: e["event"] == "scene" and e["index"] == 1, 10, "the menu scene")
        if menu["t"] < 2.4:
            fail(f"menu opened after {menu['t']} s, before the splash's 2.5 s")
        time.sleep(0.8)
        shot = os.path.join(out, "menu.png")
        screenshot(shot, env)
        if spread(shot) < 0.03:
            fail("the menu screenshot is blank")

        # A click on the start control opens a match.
        rects = [e for e in trace.events() if e["event"] == "control_rect" and e.get("active")]
        start = [e for e in rects if "start" in e["object"].lower() or "play" in e["object"].lower()]
        if not start:
            fail("no start control in the menu: " + ", ".join(e["object"] for e in rects))
        s = start[-1]
        x, y = int(s["x"] + s["w"] / 2), int(H - (s["y"] + s["h"] / 2))
        xdo("mousemove", str(x), str(y))
        time.sleep(0.2)
        xdo("click", "1")
        match = trace.wait_for(lambda e: e["event"] == "scene" and e["index"] in (2, 3), 5, "a match scene")
        time.sleep(1.0)
        shot = os.path.join(out, "match.png")
        screenshot(shot, env)
        if spread(shot) < 0.02:
            fail("the match screenshot is blank")

        # The person's paddle (the right one by default) follows the pointer.
        colours = [e for e in trace.events() if e["event"] == "colour" and e["object"] == "Player 2"
                   and e["t"] >= match["t"]]
        if not colours:
            fail("the match never painted Player 2")
        rgba = colours[-1]["colour"]
        strip = (W * 3 // 4, 0, W // 4, H)
        boxes = []
        for target in (120, H - 120):
            xdo("mousemove", str(W - 200), str(target))
            xdo("mousedown", "1")
            time.sleep(0.6)
            shot = os.path.join(out, f"paddle_{target}.png")
            screenshot(shot, env)
            xdo("mouseup", "1")
            box = colour_box(shot, rgba, strip)
            if box is None:
                fail("the right paddle is not on screen")
            boxes.append(box[1] + box[3] / 2)
        if not boxes[0] + 100 < boxes[1]:
            fail(f"the paddle did not follow the pointer: centre y {boxes[0]} then {boxes[1]}")

        # Escape leaves the match.
        loads = len(trace.scene_loads())
        xdo("key", "Escape")
        trace.wait_for(lambda e: e["event"] == "scene" and e["index"] == 1 and e["t"] > match["t"], 5,
                       "the menu after Escape")
        if len(trace.scene_loads()) != loads + 1:
            fail("Escape loaded more than the menu")

        # Two people, set up with the mouse and started with the keys alone.
        menu2 = trace.wait_for(lambda e: e["event"] == "scene" and e["index"] == 1 and e["t"] > match["t"],
                               1, "the menu again")
        time.sleep(0.8)
        rects = {}
        for e in trace.events():
            if e["event"] == "control_rect" and e["t"] >= menu2["t"]:
                rects[e["object"]] = e
        for name in ("LeftPlayerToggle", "StartButton"):
            if name not in rects:
                fail(f"no {name} in the menu: " + ", ".join(rects))

        def centre(name):
            r = rects[name]
            return r["x"] + r["w"] / 2, r["y"] + r["h"] / 2  # y up

        tx, ty = centre("LeftPlayerToggle")
        xdo("mousemove", str(int(tx)), str(int(H - ty)))
        xdo("click", "1")
        time.sleep(0.3)

        def focused():
            f = [e["object"] for e in trace.events() if e["event"] == "focus" and e["t"] >= menu2["t"]]
            return f[-1] if f else None

        # Each arrow goes the way PLAY lies from the focused control.
        for _ in range(12):
            f = focused()
            if f == "StartButton":
                break
            if f not in rects:
                fail(f"the focus is on {f}, not on a control of the menu")
            (fx, fy), (sx, sy) = centre(f), centre("StartButton")
            dx, dy = sx - fx, sy - fy
            arrow = ("Right" if dx > 0 else "Left") if abs(dx) > abs(dy) else ("Up" if dy > 0 else "Down")
            xdo("key", arrow)
            time.sleep(0.2)
        else:
            fail(f"the arrows did not bring the focus to PLAY (it is on {focused()})")
        xdo("key", "Return")
        match2 = trace.wait_for(lambda e: e["event"] == "scene" and e["index"] in (2, 3) and e["t"] > menu2["t"],
                                5, "a match started by Enter")
        time.sleep(1.0)

        def paddle_colour(name):
            c = [e for e in trace.events() if e["event"] == "colour" and e["object"] == name and e["t"] >= match2["t"]]
            if not c:
                fail("the match never painted " + name)
            return c[-1]["colour"]

        sides = {"Player 1": (paddle_colour("Player 1"), (0, 0, W // 8, H)),
                 "Player 2": (paddle_colour("Player 2"), (W * 7 // 8, 0, W // 8, H))}

        def paddles(tag):
            shot = os.path.join(out, f"two_{tag}.png")
            screenshot(shot, env)
            ys = {}
            for name, (rgba, strip) in sides.items():
                box = colour_box(shot, rgba, strip)
                if box is None:
                    fail(f"{name} is not on screen ({shot})")
                ys[name] = box[1] + box[3] / 2
            return ys

        def moved_only(before, after, name, way, what):
            """What is wrong with the move, or None."""
            other = "Player 2" if name == "Player 1" else "Player 1"
            if not way * (after[name] - before[name]) > 60:
                return f"{what} did not move {name}: centre y {before[name]} then {after[name]}"
            if abs(after[other] - before[other]) > 8:
                return f"{what} moved {other} too: centre y {before[other]} then {after[other]}"
            return None

        def steer(name, way, what, press, release):
            # On a loaded machine a picture now and then misplaces a paddle;
            # only a move that looks wrong three times over fails.
            for attempt in range(3):
                before = paddles(f"{what}_before{attempt}")
                press()
                time.sleep(0.6)
                after = paddles(f"{what}_after{attempt}")
                release()
                problem = moved_only(before, after, name, way, what)
                if problem is None:
                    return
            fail(problem)

        steer("Player 1", -1, "W", lambda: xdo("keydown", "w"), lambda: xdo("keyup", "w"))
        steer("Player 2", 1, "the mouse",
              lambda: (xdo("mousemove", str(W - 200), str(H - 120)), xdo("mousedown", "1")),
              lambda: xdo("mouseup", "1"))

        # Closing ends the program with status 0 and leaves nothing behind.
        game.send_signal(signal.SIGTERM)
        try:
            code = game.wait(10)
        except subprocess.TimeoutExpired:
            fail("the game did not exit after being asked to close")
        if code != 0:
            fail(f"the game exited with status {code}")

        # A script drives a window too, and the frames shown are timed.
        script = os.path.join(work, "s.txt")
        with open(script, "w") as f:
            f.write("1.0 control StartButton\n")
        times = os.path.join(work, "frames.txt")
        scripted = Trace(os.path.join(work, "scripted.jsonl"))
        run([rally, "--scene", "1", "--seconds", "2.5", "--script", script, "--frame-times", times,
             "--trace", scripted.path, "--data-dir", os.path.join(work, "data"), "--screen", f"{W}x{H}"],
            env=env)
        if not any(e["event"] == "control" and e["object"] == "StartButton" for e in scripted.events()):
            fail("the scripted window never pressed StartButton")
        if 2 not in scripted.scene_loads() and 3 not in scripted.scene_loads():
            fail("the scripted press opened no match")
        with open(times) as f:
            rows = [[float(v) for v in line.split()] for line in f]
        starts = [r[0] for r in rows]
        if len(rows) < 60 or starts != sorted(starts) or not all(0 <= r[1] < 1000 for r in rows):
            fail(f"implausible frame times: {len(rows)} rows, first {rows[:3]}")

        # Xvfb has no direct rendering, so GL would run on the CPU: the game
        # draws in software from the start and never loads GL at all.
        loads = subprocess.run([rally, "--frames", "1", "--data-dir", os.path.join(work, "data")],
                               env=dict(env, LD_DEBUG="files"), capture_output=True, text=True).stderr
        gl = sorted({w for w in loads.split() if w.startswith("file=") and
                     any(k in w for k in ("libGL.so", "libGLX", "libLLVM", "_dri.so"))})
        if gl:
            fail("a windowed start on Xvfb loaded GL: " + " ".join(gl))
        ok = True
        print("PASS: splash, menu, match start, paddle follows the pointer, Escape, menu by keys, "
              "two people on keys and mouse, clean exit, a scripted window with its frame times, "
              "no GL on Xvfb")
    finally:
        wind_up(game, xvfb, ok, work, keep=out != work)


if __name__ == "__main__":
    main()
