"""What the windowed tests share: their verdicts, and the trace and the
recording read while the game is still writing them."""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

from xvfb import start_xvfb

# A file the game writes is read as it grows, and never past this.
MOST_BYTES = 64 << 20

# A miss flashes its missed bar (0.6 s) and pops the score (0.9 s), both in
# animation time, and shakes the arena (0.3 s of real time): a frame this much
# animation time after it shows none of that.
MISS_FEEDBACK = 1.0
# Animations advance by the frame's real time step, held to this at most.
STEP_MOST = 0.1


def skip(msg):
    """Exits as skipped; with RALLY_NO_SKIP=1 (scripts/test.sh), as failed."""
    if os.environ.get("RALLY_NO_SKIP") == "1":
        fail("cannot run: " + msg)
    print("SKIP:", msg)
    sys.exit(77)


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


class _Growing:
    """The whole lines of a file that is still being written; a line being
    written is left for the next read."""

    def __init__(self, path):
        self.path = path
        self._pos = 0
        self._rest = b""
        self._lines = []

    def lines(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self._pos)
                chunk = f.read(MOST_BYTES + 1 - self._pos)
        except FileNotFoundError:
            return self._lines
        self._pos += len(chunk)
        if self._pos > MOST_BYTES:
            fail(f"{self.path} grew past {MOST_BYTES} bytes")
        *whole, self._rest = (self._rest + chunk).split(b"\n")
        self._lines.extend(line.decode() for line in whole)
        return self._lines


class Trace:
    """The trace a running game writes (--trace)."""

    def __init__(self, path):
        self.path = path
        self._file = _Growing(path)
        self._events = []

    def lines(self):
        return self._file.lines()

    def events(self):
        lines = self.lines()
        for line in lines[len(self._events) :]:
            try:
                self._events.append(json.loads(line))
            except json.JSONDecodeError:
                fail(f"{self.path} line {len(self._events) + 1} is not JSON: {line[:200]}")
        return self._events

    def wait_for(self, pred, timeout, what):
        end = time.monotonic() + timeout
        while True:
            for e in self.events():
                if pred(e):
                    return e
            if time.monotonic() > end:
                fail("timed out waiting for " + what)
            time.sleep(0.05)

    def scene_loads(self):
        return [e["index"] for e in self.events() if e["event"] == "scene"]

    def misses(self):
        """The frames in which a missed ball set off its feedback."""
        return [
            e["frame"]
            for e in self.events()
            if e["event"] == "anim" and e.get("trigger") == "missed"
        ]

    def last(self, event, name, since=0):
        """The newest `event` of the object `name` from frame `since` on, or None."""
        found = [
            e
            for e in self.events()
            if e["event"] == event and e.get("object") == name and e["frame"] >= since
        ]
        return found[-1] if found else None


class Recording:
    """The recording a running game writes (--record): flushed at every
    frame, it tells which frame has begun and which inputs the game has taken."""

    def __init__(self, path):
        self.path = path
        self._file = _Growing(path)
        self._steps = {}  # frame -> its real time step
        self._newest = 0
        self._seen = 0

    def lines(self):
        lines = self._file.lines()
        for line in lines[self._seen :]:
            if line.startswith("frame "):
                _, n, dt = line.split()
                self._newest = int(n)
                self._steps[self._newest] = float(dt)
        self._seen = len(lines)
        return lines

    def frame(self):
        """The newest frame the game has begun (0 before the first)."""
        self.lines()
        return self._newest

    def animated(self, since, upto):
        """How far an animation started in frame `since` can have run by the
        end of frame `upto`: the frames' time steps between, each as the
        engine holds it."""
        self.lines()
        return sum(min(self._steps.get(f, 0), STEP_MOST) for f in range(since + 1, upto + 1))

    def taken(self, is_input, since, timeout, what):
        """Waits until the game has taken an input line matching `is_input`
        written after line `since` and has finished the frame that took it,
        so that the trace holds what it did; returns that frame."""
        # A frame's inputs are written just above its own line.
        end = time.monotonic() + timeout
        while True:
            lines = self.lines()
            at = next((i for i in range(since, len(lines)) if is_input(lines[i])), None)
            if at is not None:
                frames = [int(line.split()[1]) for line in lines[at:] if line.startswith("frame ")][
                    :2
                ]
                if len(frames) == 2:
                    return frames[0]
            if time.monotonic() > end:
                fail(f"the game did not take {what} within {timeout} s")
            time.sleep(0.02)


def calm(trace, rec, frame):
    """Whether no miss the trace holds so far shows any feedback in `frame`
    or in a later one."""
    return all(m < frame and rec.animated(m, frame) >= MISS_FEEDBACK for m in trace.misses())


def press_control(xdo, trace, rec, rect, screen_h, tries=4):
    """Clicks the middle of a control's `rect` (from the trace) until the game
    presses that control. A click is tried again only once the game has taken
    it and finished its frame without pressing the control (on a first visit
    it may only end the menu's intro), so a slow frame never gets two."""
    name = rect["object"]
    x, y = int(rect["x"] + rect["w"] / 2), int(screen_h - (rect["y"] + rect["h"] / 2))
    pressed = lambda: sum(
        1 for e in trace.events() if e["event"] == "control" and e["object"] == name
    )
    for _ in range(tries):
        seen, since = pressed(), len(rec.lines())
        xdo("mousemove", str(x), str(y))
        xdo("click", "1")
        rec.taken(lambda line: line == "release", since, 10, "a click on " + name)
        if pressed() > seen:
            return
    fail(f"{tries} clicks on {name} never pressed it")


def open_display(width, height, tools):
    """A private display of width x height: (the Xvfb process, the game's
    environment on it, without sound). Skips when one of `tools` is missing
    or the server does not start."""
    for tool in ("Xvfb", *tools):
        if not shutil.which(tool):
            skip(tool + " is missing (./scripts/setup.sh installs it)")
    xvfb, display = start_xvfb(width, height)
    if not xvfb:
        skip("Xvfb did not start")
    env = dict(
        os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", SDL_FRAMEBUFFER_ACCELERATION="0"
    )
    env.pop("SDL_VIDEODRIVER", None)
    return xvfb, env


def close_window(game):
    """Asks the game to close, as a desktop does; it must end with status 0."""
    game.send_signal(signal.SIGTERM)
    try:
        code = game.wait(10)
    except subprocess.TimeoutExpired:
        fail("the game did not exit after being asked to close")
    if code != 0:
        fail(f"the game exited with status {code}")


def wind_up(game, xvfb, ok, work, keep=False):
    """Stops the game and its display. A failed test shows the game's output
    and keeps `work` to look into; a passed one removes it unless `keep`."""
    if game is not None:
        if game.poll() is None:
            game.kill()
        log = game.communicate()[0] if game.stdout else ""
        if not ok and log:
            print("game output:\n" + log[-3000:])
    xvfb.terminate()
    xvfb.wait(5)
    if not ok:
        print("kept", work)
    elif not keep:
        shutil.rmtree(work, ignore_errors=True)
