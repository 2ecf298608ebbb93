"""What the windowed tests share: their verdicts and the trace read while the
game is still writing it."""
import json
import shutil
import sys


def skip(msg):
    print("SKIP:", msg)
    sys.exit(77)


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def trace_events(path):
    """The trace's events so far; a line being written is left for later."""
    out = []
    try:
        with open(path) as f:
            for line in f:
                line = line.strip()
                if line:
                    try:
                        out.append(json.loads(line))
                    except json.JSONDecodeError:
                        pass
    except FileNotFoundError:
        pass
    return out


def wind_up(game, xvfb, ok, work, keep=False):
    """Stops the game and its display. A failed test shows the game's output
    and keeps `work` to look into; a passed one removes it unless `keep`."""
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
