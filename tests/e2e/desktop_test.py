#!/usr/bin/env python3
"""End-to-end test of the real program: a real window under Xvfb, driven by
xdotool like a person with a mouse and a keyboard, checked through screenshots
and the trace; its recording tells when the game has taken each input and
which frame is on the screen.

Usage: desktop_test.py PATH_TO_RALLY [OUT_DIR]   (exit 77: skipped)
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
    calm,
    close_window,
    fail,
    open_display,
    press_control,
    wind_up,
)

W, H = 1280, 720
# A paddle's centre stops 0.32 H from the middle: one this far from the middle
# stands at that end, and a move this long crosses most of the way.
FAR = H // 5
MOVE = H * 5 // 18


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
    return float(
        run(
            ["convert", path, "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:"]
        )
    )


def colour_mask(path, rgba, strip):
    """One byte a pixel of the strip (x, y, w, h): non-zero where the picture
    is within 12% of `rgba`."""
    cx, cy, cw, ch = strip
    r, g, b = (int(round(v * 255)) for v in rgba[:3])
    # Only the near pixels survive the first fill; the second lights them all.
    mask = subprocess.run(
        [
            "convert",
            path,
            "-crop",
            f"{cw}x{ch}+{cx}+{cy}",
            "+repage",
            "-fuzz",
            "12%",
            "-fill",
            "black",
            "+opaque",
            f"rgb({r},{g},{b})",
            "-fuzz",
            "0",
            "-fill",
            "white",
            "+opaque",
            "black",
            "-colorspace",
            "Gray",
            "-depth",
            "8",
            "gray:-",
        ],
        capture_output=True,
    )
    if mask.returncode != 0 or len(mask.stdout) != cw * ch:
        fail(f"convert could not read {path}: {mask.stderr.decode(errors='replace').strip()}")
    return mask.stdout


def patches(mask, cw):
    """The boxes (x, y, w, h) and pixel counts of the mask's lit patches, each
    lit pixel joined to those beside it, above and below it."""
    lit = {i for i, v in enumerate(mask) if v}
    found = []
    while lit:
        todo = [lit.pop()]
        xs, ys = [], []
        while todo:
            i = todo.pop()
            y, x = divmod(i, cw)
            xs.append(x)
            ys.append(y)
            for j, inside in ((i - 1, x > 0), (i + 1, x < cw - 1), (i - cw, True), (i + cw, True)):
                if inside and j in lit:
                    lit.remove(j)
                    todo.append(j)
        x0, y0 = min(xs), min(ys)
        found.append(((x0, y0, max(xs) - x0 + 1, max(ys) - y0 + 1), len(xs)))
    return found


def paddle_box(path, rgba, strip, rect):
    """The box (x, y, w, h), in screen pixels from the top, of the one patch of
    the paddle's colour in the strip that is the paddle's size and stands in
    its column (`rect`, where the trace places it); None when there is not
    exactly one. The missed bars' flashes, the score pops and the two-person
    halves' tints are other sizes, and a paddle cut by the ball is smaller."""
    cx, cy, cw, _ = strip
    pw, ph, mid = rect["w"], rect["h"], rect["x"] + rect["w"] / 2
    fits = [
        (cx + x, cy + y, w, h)
        for (x, y, w, h), n in patches(colour_mask(path, rgba, strip), cw)
        if abs(w - pw) <= 4
        and abs(h - ph) <= 6
        and n >= 0.8 * w * h
        and abs(cx + x + w / 2 - mid) <= pw
    ]
    return fits[0] if len(fits) == 1 else None


class Desk:
    """The game's window as a person at the desk sees and works it: inputs
    sent and known to be taken, and pictures read for the paddles."""

    def __init__(self, env, out, trace, rec):
        self.env, self.out, self.trace, self.rec = env, out, trace, rec
        self.shots = 0
        self.held, self.retaken = [], []

    def xdo(self, *args):
        run(["xdotool", *args], env=self.env)

    def act(self, send, is_input, what):
        """Sends an input and waits until the game has taken it."""
        since = len(self.rec.lines())
        send()
        self.rec.taken(is_input, since, 10, what)

    def key(self, name, down):
        line = f"key {'down' if down else 'up'} {name}"
        return lambda: self.act(
            lambda: self.xdo("keydown" if down else "keyup", name.lower()),
            lambda l: l == line,
            line,
        )

    def pointer_down(self, y):
        """A press of the pointer at height `y` (from the top) on the right half."""
        return lambda: self.act(
            lambda: (self.xdo("mousemove", str(W - 200), str(y)), self.xdo("mousedown", "1")),
            lambda l: l.startswith("press "),
            "a press",
        )

    def pointer_up(self):
        self.act(lambda: self.xdo("mouseup", "1"), lambda l: l == "release", "a release")

    def calm(self):
        """Whether no miss shows on the screen now."""
        return calm(self.trace, self.rec, self.rec.frame() - 1)

    def calm_shot(self, tag):
        """A picture that no miss's flash, pop or shake can be on: one taken
        while a miss may show is taken again."""
        for _ in range(10):
            if not self.calm():
                self.held.append(tag)
                end = time.monotonic() + 5
                while not self.calm() and time.monotonic() < end:
                    time.sleep(0.05)
            # The frame before the newest begun one is on the screen already.
            shown = self.rec.frame() - 1
            shot = os.path.join(self.out, f"{tag}_{self.shots}.png")
            self.shots += 1
            screenshot(shot, self.env)
            # Every miss that can be on the picture came before it was taken.
            if calm(self.trace, self.rec, shown):
                return shot
            self.retaken.append(shot)
        fail(f"every picture for {tag} came while a miss showed")

    def sides(self, match, names):
        """Each paddle's colour, its quarter of the screen and where the trace
        places it in the match."""
        sides = {}
        for name in names:
            colour = self.trace.last("colour", name, match["frame"])
            rect = self.trace.last("sprite_rect", name, match["frame"])
            if colour is None or rect is None:
                fail(f"the match never painted or placed {name}")
            strip = (0, 0, W // 4, H) if rect["x"] < W / 2 else (W - W // 4, 0, W // 4, H)
            sides[name] = (colour["colour"], strip, rect)
        return sides

    def paddles(self, sides, tag):
        """The centre y of each paddle, from the top, in one picture that shows
        each (the ball crossing a paddle cuts it)."""
        for _ in range(5):
            shot = self.calm_shot(tag)
            ys = {}
            for name, (rgba, strip, rect) in sides.items():
                box = paddle_box(shot, rgba, strip, rect)
                if box is not None:
                    ys[name] = box[1] + box[3] / 2
            if len(ys) == len(sides):
                return ys
        fail(f"{', '.join(n for n in sides if n not in ys)} not on screen ({shot})")

    def watch(self, sides, tag, until, timeout=4):
        """Pictures until the paddles stand as `until` wants or the time is up:
        the last positions, and whether they do."""
        end = time.monotonic() + timeout
        while True:
            ys = self.paddles(sides, tag)
            if until(ys) or time.monotonic() > end:
                return ys, until(ys)

    def steer(self, sides, name, way, what, press, release, back, unback):
        """`press` then `release` must move `name` `way` (1 down, -1 up) and no
        other paddle; `back` then `unback` move it the other way."""
        problem = None
        for attempt in range(3):
            # Every try starts from the far end, where the move must show; a
            # try after a move that happened but was misjudged would otherwise
            # press where the paddle already stands.
            back()
            ys, far = self.watch(
                sides, f"{what}_back{attempt}", lambda ys: way * (ys[name] - H / 2) < -FAR
            )
            unback()
            if not far:
                problem = (
                    f"{name} did not go back to its far end to try {what}: centre y {ys[name]}"
                )
                continue
            before = self.paddles(sides, f"{what}_before{attempt}")
            press()
            after, _ = self.watch(
                sides, f"{what}_after{attempt}", lambda ys: way * (ys[name] - before[name]) > MOVE
            )
            release()
            problem = moved_only(before, after, name, way, what)
            if problem is None:
                return
        fail(problem)


def moved_only(before, after, name, way, what):
    """What is wrong with the move, or None."""
    if not way * (after[name] - before[name]) > MOVE:
        return f"{what} did not move {name}: centre y {before[name]} then {after[name]}"
    for other in after:
        if other != name and abs(after[other] - before[other]) > 8:
            return f"{what} moved {other} too: centre y {before[other]} then {after[other]}"
    return None


def main():
    if len(sys.argv) < 2:
        fail("usage: desktop_test.py PATH_TO_RALLY [OUT_DIR]")
    rally = sys.argv[1]
    xvfb, env = open_display(W, H, ("xdotool", "import", "convert"))
    work = tempfile.mkdtemp(prefix="rally_e2e_")
    out = sys.argv[2] if len(sys.argv) > 2 else work
    os.makedirs(out, exist_ok=True)
    trace = Trace(os.path.join(work, "t.jsonl"))
    rec = Recording(os.path.join(work, "session.rec"))
    game = None
    ok = False
    try:
        game = subprocess.Popen(
            [
                rally,
                "--trace",
                trace.path,
                "--record",
                rec.path,
                "--data-dir",
                os.path.join(work, "data"),
                "--seed",
                "7",
                "--screen",
                f"{W}x{H}",
            ],
            env=env,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            text=True,
        )
        desk = Desk(env, out, trace, rec)
        xdo = desk.xdo
        # The splash gives way to the menu.
        trace.wait_for(lambda e: e["event"] == "scene" and e["index"] == 0, 10, "the splash scene")
        menu = trace.wait_for(
            lambda e: e["event"] == "scene" and e["index"] == 1, 10, "the menu scene"
        )
        if menu["t"] < 2.4:
            fail(f"menu opened after {menu['t']} s, before the splash's 2.5 s")
        time.sleep(0.8)
        shot = os.path.join(out, "menu.png")
        screenshot(shot, env)
        if spread(shot) < 0.03:
            fail("the menu screenshot is blank")

        # A click on the start control opens a match.
        rects = [e for e in trace.events() if e["event"] == "control_rect" and e.get("active")]
        start = [
            e for e in rects if "start" in e["object"].lower() or "play" in e["object"].lower()
        ]
        if not start:
            fail("no start control in the menu: " + ", ".join(e["object"] for e in rects))
        press_control(xdo, trace, rec, start[-1], H)
        match = trace.wait_for(
            lambda e: e["event"] == "scene" and e["index"] in (2, 3), 5, "a match scene"
        )
        time.sleep(1.0)
        shot = os.path.join(out, "match.png")
        screenshot(shot, env)
        if spread(shot) < 0.02:
            fail("the match screenshot is blank")

        # The person's paddle (the right one by default) follows the pointer.
        desk.steer(
            desk.sides(match, ["Player 2"]),
            "Player 2",
            1,
            "the pointer",
            desk.pointer_down(H - 120),
            desk.pointer_up,
            desk.pointer_down(120),
            desk.pointer_up,
        )

        # Escape leaves the match.
        loads = len(trace.scene_loads())
        xdo("key", "Escape")
        trace.wait_for(
            lambda e: e["event"] == "scene" and e["index"] == 1 and e["t"] > match["t"],
            5,
            "the menu after Escape",
        )
        if len(trace.scene_loads()) != loads + 1:
            fail("Escape loaded more than the menu")

        # Two people, set up with the mouse and started with the keys alone.
        menu2 = trace.wait_for(
            lambda e: e["event"] == "scene" and e["index"] == 1 and e["t"] > match["t"],
            1,
            "the menu again",
        )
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

        press_control(xdo, trace, rec, rects["LeftPlayerToggle"], H)

        def focused():
            f = [
                e["object"]
                for e in trace.events()
                if e["event"] == "focus" and e["t"] >= menu2["t"]
            ]
            return f[-1] if f else None

        # Each arrow goes the way PLAY lies from the focused control, judged
        # once the game has taken the arrow before.
        for _ in range(12):
            f = focused()
            if f == "StartButton":
                break
            if f not in rects:
                fail(f"the focus is on {f}, not on a control of the menu")
            (fx, fy), (sx, sy) = centre(f), centre("StartButton")
            dx, dy = sx - fx, sy - fy
            arrow = (
                ("Right" if dx > 0 else "Left")
                if abs(dx) > abs(dy)
                else ("Up" if dy > 0 else "Down")
            )
            desk.act(lambda: xdo("key", arrow), lambda l: l == f"key up {arrow}", arrow)
        else:
            fail(f"the arrows did not bring the focus to PLAY (it is on {focused()})")
        xdo("key", "Return")
        match2 = trace.wait_for(
            lambda e: e["event"] == "scene" and e["index"] in (2, 3) and e["t"] > menu2["t"],
            5,
            "a match started by Enter",
        )
        time.sleep(1.0)

        two = desk.sides(match2, ["Player 1", "Player 2"])
        desk.steer(
            two,
            "Player 1",
            -1,
            "W",
            desk.key("W", True),
            desk.key("W", False),
            desk.key("S", True),
            desk.key("S", False),
        )
        desk.steer(
            two,
            "Player 2",
            1,
            "the mouse",
            desk.pointer_down(H - 120),
            desk.pointer_up,
            desk.pointer_down(120),
            desk.pointer_up,
        )

        # Closing ends the program with status 0 and leaves nothing behind.
        close_window(game)

        # A script drives a window too, and the frames shown are timed.
        script = os.path.join(work, "s.txt")
        with open(script, "w") as f:
            f.write("1.0 control StartButton\n")
        times = os.path.join(work, "frames.txt")
        scripted = Trace(os.path.join(work, "scripted.jsonl"))
        run(
            [
                rally,
                "--scene",
                "1",
                "--seconds",
                "2.5",
                "--script",
                script,
                "--frame-times",
                times,
                "--trace",
                scripted.path,
                "--data-dir",
                os.path.join(work, "data"),
                "--screen",
                f"{W}x{H}",
            ],
            env=env,
        )
        if not any(
            e["event"] == "control" and e["object"] == "StartButton" for e in scripted.events()
        ):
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
        loads = subprocess.run(
            [rally, "--frames", "1", "--data-dir", os.path.join(work, "data")],
            env=dict(env, LD_DEBUG="files"),
            capture_output=True,
            text=True,
        ).stderr
        gl = sorted(
            {
                w
                for w in loads.split()
                if w.startswith("file=")
                and any(k in w for k in ("libGL.so", "libGLX", "libLLVM", "_dri.so"))
            }
        )
        if gl:
            fail("a windowed start on Xvfb loaded GL: " + " ".join(gl))
        ok = True
        print(
            "PASS: splash, menu, match start, paddle follows the pointer, Escape, menu by keys, "
            "two people on keys and mouse, clean exit, a scripted window with its frame times, "
            f"no GL on Xvfb ({len(desk.held)} pictures held back and {len(desk.retaken)} taken again for a miss)"
        )
    finally:
        wind_up(game, xvfb, ok, work, keep=out != work)


if __name__ == "__main__":
    main()
