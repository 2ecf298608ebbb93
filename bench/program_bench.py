#!/usr/bin/env python3
"""The whole program under a private Xvfb, against a bare SDL2 window:
- start-up: from spawning the process to the return of its first present
  (rally's --frame-times, bare_sdl's own print), and the run's peak memory,
  rally and bench/bare_sdl run in turn (A, B, A, B...) on one renderer in
  each row: the one rally picks by itself, software, OpenGL;
- CPU and memory in the menu and in a match played in real time;
- the frame times of a scripted session (splash, menu, intro, colours, a
  timer match with a goal, back, a knockout match to its end, the closing
  iris, the menu), on SDL's software renderer and on OpenGL;
- resident memory in the menu after each of 20 windowed timer matches played
  back to back, on the renderer rally picks, the software one and OpenGL;
- headless runs of 60 s of a timer match (--scene 2) and of a knockout match
  that ends and leaves the menu for the rest (--scene 3), whole processes,
  beside another build's with --vs (the two in turn).
Builds nothing; a measurement, not a test, so it always exits 0.

Usage: program_bench.py [BUILD_DIR] [-n RUNS] [--play SECONDS] [--menu SECONDS] [--matches N]
                        [--only startup|cpu|session|memory|headless] [--vs OTHER_BUILD_DIR]
       (BUILD_DIR defaults to build/release; it needs rally and bench/bare_sdl)
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from xvfb import start_xvfb  # noqa: E402

W, H = 1280, 720
PERIOD_MS = 1000 / 60  # Xvfb reports no refresh rate: the game aims at 60

# Engine seconds; the splash opens the menu at 2.5 s and a match start takes 0.5 s.
SESSION = """\
3.5 control IntroButton
4.3 control LeftBlue
4.6 control RightRed
4.9 control Background3
5.2 control LeftPlayerToggle
5.4 control RightCpuToggle
5.6 control TimerModeButton
6.0 control StartButton
15.0 back
17.0 control KnockoutModeButton
17.5 control StartButton
"""
SESSION_SECONDS = 42  # the knockout match ends, and the menu is back, by about 38 s

# Opened straight into a match, as --scene opens it: the person's side idle.
HEADLESS = (("timer match", "2"), ("knockout match", "3"))
HEADLESS_SECONDS = 60


def headless(builds, runs):
    """Each build's headless runs of each kind, all in turn in every round:
    {kind: [(wall seconds, cpu seconds) per build, each a list]}."""
    cmds = {}
    for kind, scene in HEADLESS:
        cmds[kind] = [
            [
                os.path.join(b, "rally"),
                "--headless",
                "--scene",
                scene,
                "--seed",
                "1",
                "--seconds",
                str(HEADLESS_SECONDS),
            ]
            for b in builds
        ]
    env = dict(os.environ)
    for kind, _ in HEADLESS:
        for cmd in cmds[kind]:
            run_once(cmd, env)  # warm the file cache
    results = {kind: [[] for _ in builds] for kind, _ in HEADLESS}
    for _ in range(runs):
        for kind, _ in HEADLESS:
            for i, cmd in enumerate(cmds[kind]):
                t0 = time.perf_counter()
                p = subprocess.Popen(
                    cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
                )
                _, _, ru = os.wait4(p.pid, 0)
                results[kind][i].append((time.perf_counter() - t0, ru.ru_utime + ru.ru_stime))
    return results


# Software on the window's own pixels for both programs: SDL would otherwise
# stand a GL texture in for them.
RENDERERS = (
    ("software", {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}),
    ("opengl", {"SDL_RENDER_DRIVER": "opengl"}),
)


def run_once(cmd, env):
    """Runs cmd to its end: (wall seconds, peak RSS in KiB, exit status)."""
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    return time.perf_counter() - t0, ru.ru_maxrss, os.waitstatus_to_exitcode(status)


def cpu_seconds(pid):
    """utime + stime of a running process, from /proc/<pid>/stat."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_kib(pid, field):
    """A memory figure in KiB of a running process from /proc/<pid>/status:
    VmHWM the peak resident memory so far, VmRSS the resident memory now."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def peak_kib(pid):
    return status_kib(pid, "VmHWM")


def first_present(cmd, env, times=None):
    """Runs cmd to its end: (ms from spawn to its first present's return, peak
    RSS in KiB, exit status). The moment is rally's --frame-times third column
    (`times`), or bare_sdl's print; both are on the monotonic clock."""
    if times and os.path.exists(times):
        os.remove(times)
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out = p.stdout.read()
    _, status, ru = os.wait4(p.pid, 0)
    shown = float("nan")
    try:
        if times:
            with open(times) as f:
                shown = float(f.readline().split()[2])
        else:
            shown = float(out.split()[1])
    except (OSError, IndexError, ValueError):
        pass
    return shown - t0 * 1000, ru.ru_maxrss, os.waitstatus_to_exitcode(status)


def bare_renderer(bare, env):
    """The renderer bare_sdl gets in `env` and, for OpenGL, the GL's name."""
    out = subprocess.run([bare], env=env, capture_output=True, text=True).stdout.split(maxsplit=2)
    return (out[0] if out else "?"), (out[2].strip() if len(out) > 2 else "")


def startup(rally, bare, common, env, bare_env, runs, data):
    """Every program once per round, in turn, so a drift of the machine's speed
    falls on all of them alike."""
    times = os.path.join(data, "first.txt")
    first = ["--frames", "1", "--frame-times", times]
    progs = [
        ("bare_sdl", [bare], bare_env, None),
        ("rally (splash)", [rally, "--scene", "0"] + first + common, env, times),
        ("rally (timer match)", [rally, "--scene", "2"] + first + common, env, times),
    ]
    for _, cmd, e, t in progs:  # warm the file cache
        first_present(cmd, e, t)
    results = {name: [] for name, _, _, _ in progs}
    for _ in range(runs):
        for name, cmd, e, t in progs:
            results[name].append(first_present(cmd, e, t))
    bare_rss = statistics.median(r[1] for r in results["bare_sdl"])
    rows = []
    for name, _, _, _ in progs:
        rs = results[name]
        failed = [r[2] for r in rs if r[2] != 0]
        # The ratio of each round's pair, then the median: pairs share the machine's state.
        ratio = statistics.median(r[0] / b[0] for r, b in zip(rs, results["bare_sdl"]))
        t, rss = statistics.median(r[0] for r in rs), statistics.median(r[1] for r in rs)
        rows.append((name, t, ratio, rss, rss / bare_rss, failed[0] if failed else 0))
    return rows


def watch(cmd, env, warm, seconds):
    """CPU share and peak memory of cmd over `seconds` from `warm` seconds after
    its start: (CPU %, peak KiB at the start of that span, peak KiB at its end, exit)."""
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(warm)
    c0, t0, hwm0 = cpu_seconds(p.pid), time.perf_counter(), peak_kib(p.pid)
    time.sleep(seconds)
    c1, t1, hwm1 = cpu_seconds(p.pid), time.perf_counter(), peak_kib(p.pid)
    _, status, _ = os.wait4(p.pid, 0)
    return 100 * (c1 - c0) / (t1 - t0), hwm0, hwm1, os.waitstatus_to_exitcode(status)


def percentile(sorted_values, q):
    if not sorted_values:
        return float("nan")
    return sorted_values[min(len(sorted_values) - 1, int(q * len(sorted_values)))]


def session(rally, common, env, data):
    """The scripted session's frame times: (work ms sorted, start-to-start ms sorted, exit)."""
    script = os.path.join(data, "session.txt")
    times = os.path.join(data, "frames.txt")
    with open(script, "w") as f:
        f.write(SESSION)
    if os.path.exists(times):
        os.remove(times)
    cmd = [
        rally,
        "--scene",
        "0",
        "--seed",
        "3",
        "--seconds",
        str(SESSION_SECONDS),
        "--script",
        script,
        "--frame-times",
        times,
    ] + common
    _, _, rc = run_once(cmd, env)
    starts, work = [], []
    if os.path.exists(times):
        with open(times) as f:
            for line in f:
                a, b = line.split()[:2]
                starts.append(float(a))
                work.append(float(b))
    gaps = [b - a for a, b in zip(starts, starts[1:])]
    return sorted(work), sorted(gaps), rc


# Windowed timer matches one after another: Start is pressed every
# START_EVERY engine seconds, in the menu and (found by no object, so doing
# nothing) in a match, so the next match begins at most that long after the
# menu is back, however long the last one took; a match lasts a little over
# 70 s. A run is given MATCH_LIMIT seconds a match, and ended once its last
# match has been measured.
START_EVERY = 2.0
MATCH_LIMIT = 120
MENU_SETTLE = 2.0  # wall seconds in the menu before its memory is read


def memory(rally, common, configs, data, matches):
    """Windowed timer matches back to back in every renderer configuration at
    once, one process each on an Xvfb of its own (a window that loses the
    focus to another holds the game): {config: ([resident KiB in the menu
    after each match], peak KiB, exit)}. The menu's return is read from each
    run's trace."""
    script = os.path.join(data, "matches.txt")
    seconds = matches * MATCH_LIMIT
    with open(script, "w") as f:
        f.write("1.0 control TimerModeButton\n1.1 control RightCpuToggle\n")
        for i in range(int(seconds / START_EVERY)):
            f.write(f"{1.5 + i * START_EVERY:.1f} control StartButton\n")
    runs = {}
    servers = []
    for name, env in configs:
        xvfb, display = start_xvfb(W, H)
        if not xvfb:
            print(f"program_bench: no Xvfb for the {name} run")
            continue
        servers.append(xvfb)
        env = dict(env, DISPLAY=display)
        trace = os.path.join(
            data, "memory-" + "".join(c if c.isalnum() else "-" for c in name) + ".jsonl"
        )
        cmd = [
            rally,
            "--scene",
            "1",
            "--seed",
            "5",
            "--seconds",
            str(seconds),
            "--script",
            script,
            "--trace",
            trace,
        ] + common
        p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        runs[name] = {
            "proc": p,
            "trace": trace,
            "pos": 0,
            "menus": 0,
            "due": [],
            "rss": [],
            "hwm": 0,
        }
    while any(r["proc"].poll() is None for r in runs.values()):
        now = time.perf_counter()
        for r in runs.values():
            if r["proc"].poll() is not None:
                continue
            if os.path.exists(r["trace"]):
                with open(r["trace"], "rb") as f:
                    f.seek(r["pos"])
                    chunk = f.read()
                end = chunk.rfind(b"\n") + 1  # whole lines only
                r["pos"] += end
                for line in chunk[:end].splitlines():
                    if b'"event":"scene","index":1,' in line:
                        r["menus"] += 1
                        if r["menus"] > 1:  # the first is the run's start
                            r["due"].append(now + MENU_SETTLE)
            while r["due"] and r["due"][0] <= now:
                r["due"].pop(0)
                try:
                    r["rss"].append(status_kib(r["proc"].pid, "VmRSS"))
                    r["hwm"] = peak_kib(r["proc"].pid)
                except OSError:
                    pass
                if len(r["rss"]) >= matches:
                    r[
                        "proc"
                    ].terminate()  # SDL takes it as a quit: the run ends as a close would end it
                    r["proc"].wait()
                    break
        time.sleep(0.2)
    for xvfb in servers:
        xvfb.terminate()
        xvfb.wait()
    return {name: (r["rss"], r["hwm"], r["proc"].returncode) for name, r in runs.items()}


def main():
    ap = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    ap.add_argument("build", nargs="?", default="build/release")
    ap.add_argument("-n", "--runs", type=int, default=15, help="start-up rounds")
    ap.add_argument(
        "--play", type=float, default=10, help="seconds of match play for the CPU figure"
    )
    ap.add_argument(
        "--menu", type=float, default=60, help="seconds in the menu for the CPU and memory figures"
    )
    ap.add_argument(
        "--only", choices=("startup", "cpu", "session", "memory", "headless"), help="one part only"
    )
    ap.add_argument(
        "--matches", type=int, default=20, help="windowed timer matches for the memory figures"
    )
    ap.add_argument("--vs", help="another build directory, for the headless runs beside this one's")
    a = ap.parse_args()

    if a.only == "headless":  # needs no window
        builds = [a.build] + ([a.vs] if a.vs else [])
        for b in builds:
            if not os.access(os.path.join(b, "rally"), os.X_OK):
                print(f"program_bench: {b}/rally is missing; build it first")
                return 0
        results = headless(builds, a.runs)
        print(
            f"Headless {HEADLESS_SECONDS} s opened straight into a match (--scene 2, --scene 3), whole "
            f"process from spawn to exit, median of {a.runs} rounds (ms; the builds in turn in each round): "
            f"{' | '.join(builds)}"
        )
        print(
            f"{'run':<28}"
            + "".join(f"{'wall':>9}{'cpu':>8}" for _ in builds)
            + (f"{'wall ratio':>12}" if len(builds) > 1 else "")
        )
        for kind, scene in HEADLESS:
            rs = results[kind]
            row = f"{kind + ' (--scene ' + scene + ')':<28}"
            for r in rs:
                row += f"{statistics.median(w for w, _ in r) * 1000:>9.1f}"
                row += f"{statistics.median(c for _, c in r) * 1000:>8.1f}"
            if len(builds) > 1:
                # Each round's pair, then the median: pairs share the machine's state.
                row += f"{statistics.median(x[0] / y[0] for x, y in zip(rs[0], rs[1])):>12.2f}"
            print(row)
        return 0

    rally = os.path.join(a.build, "rally")
    bare = os.path.join(a.build, "bench", "bare_sdl")
    for exe in (rally, bare):
        if not os.access(exe, os.X_OK):
            print(
                f"program_bench: {exe} is missing; build it first (cmake --preset release && "
                "cmake --build build/release)"
            )
            return 0
    if not shutil.which("Xvfb"):
        print("program_bench: Xvfb is missing (./scripts/setup.sh installs it)")
        return 0

    xvfb, display = start_xvfb(W, H)
    if not xvfb:
        print("program_bench: Xvfb did not start")
        return 0
    data = tempfile.mkdtemp(prefix="rally_bench_")
    base = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    for k in ("SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"):
        base.pop(k, None)
    try:
        common = ["--data-dir", data, "--screen", f"{W}x{H}"]
        if a.only in (None, "startup"):
            # rally picks SDL's software renderer on the window's own pixels where
            # OpenGL would be drawn by the CPU (Xvfb has no direct rendering);
            # bare_sdl is given the same renderer as rally in every row.
            name, gl = bare_renderer(bare, base)
            on_cpu = name == "opengl" and any(
                k in gl for k in ("llvmpipe", "softpipe", "Software Rasterizer")
            )
            own = RENDERERS[0] if on_cpu or name == "software" else RENDERERS[1]
            print(
                f"Start-up: spawn to the return of the first present (ms), and the run's peak RSS; "
                f"median of {a.runs} rounds, the programs in turn in each round, both on one renderer"
            )
            print(
                f"(rally's own pick here: {own[0]}"
                + (f", as OpenGL would run on the CPU ({gl})" if on_cpu else "")
                + "; rally quits after that frame: --frames 1)"
            )
            print(
                f"{'renderer':<25}{'program':<22}{'time (ms)':>11}{'x bare':>9}{'peak RSS (MiB)':>17}{'x bare':>9}"
            )
            for config, env, bare_env in (
                (f"rally's pick ({own[0]})", base, dict(base, **own[1])),
            ) + tuple((n, dict(base, **extra), dict(base, **extra)) for n, extra in RENDERERS):
                rows = startup(rally, bare, common, env, bare_env, a.runs, data)
                for prog, t, ratio, rss, rss_ratio, rc in rows:
                    note = "" if rc == 0 else f"   (exit status {rc})"
                    print(
                        f"{config:<25}{prog:<22}{t:>11.1f}{ratio:>9.2f}{rss / 1024:>17.1f}"
                        f"{rss_ratio:>9.2f}{note}"
                    )
            print()

        if a.only in (None, "cpu"):
            warm = 10.0  # the splash, the menu's opening, the first pulses
            print(
                f"In real time at 60 frames a second (on rally's own pick of renderer): CPU from {warm:g} s after start, "
                f"peak RSS at {warm:g} s and at the end"
            )
            print(
                f"{'scene':<14}{'seconds':>9}{'CPU (% of a core)':>19}{'peak at start':>15}"
                f"{'peak at end':>13}{'growth':>8}"
            )
            for name, scene, secs in (("menu", "1", a.menu), ("timer match", "2", a.play)):
                cmd = [rally, "--scene", scene, "--seconds", str(warm + secs + 1)] + common
                cpu, hwm0, hwm1, rc = watch(cmd, base, warm, secs)
                note = "" if rc == 0 else f"   (exit status {rc})"
                print(
                    f"{name:<14}{secs:>9g}{cpu:>19.1f}{hwm0 / 1024:>15.1f}{hwm1 / 1024:>13.1f}"
                    f"{100 * (hwm1 - hwm0) / max(hwm0, 1):>7.1f}%{note}"
                )
            print()

        if a.only in (None, "session"):
            print(
                f"Frame times of a scripted {SESSION_SECONDS} s session: splash, menu, intro, colours, "
                "timer match, goal, back, knockout match to its end, iris, menu"
            )
            print(
                f"(work: a frame's start to its present; gap: start to the next start; "
                f"one period = {PERIOD_MS:.1f} ms)"
            )
            print(
                f"{'renderer':<14}{'frames':>7}{'work p50':>10}{'p99':>8}{'max':>8}"
                f"{'gap p50':>9}{'p99':>8}{'max':>8}{'late >1.5P':>12}{'>2P':>6}"
            )
            for config, extra in (("rally's pick", {}),) + RENDERERS:
                work, gaps, rc = session(rally, common, dict(base, **extra), data)
                note = "" if rc == 0 else f"   (exit status {rc})"
                over1 = sum(1 for g in gaps if g > PERIOD_MS * 1.5)  # a frame shown late
                over2 = sum(1 for g in gaps if g > PERIOD_MS * 2)
                print(
                    f"{config:<14}{len(work):>7}{percentile(work, 0.5):>10.2f}{percentile(work, 0.99):>8.2f}"
                    f"{(work[-1] if work else float('nan')):>8.2f}{percentile(gaps, 0.5):>9.2f}"
                    f"{percentile(gaps, 0.99):>8.2f}{(gaps[-1] if gaps else float('nan')):>8.2f}"
                    f"{over1:>12}{over2:>6}{note}"
                )
        if a.only in (None, "memory"):
            print(
                f"Resident memory (VmRSS) in the menu {MENU_SETTLE:g} s after each of {a.matches} windowed "
                "timer matches against the computer, back to back; the renderers side by side, one process each"
            )
            configs = [("rally's pick", base)] + [
                (n, dict(base, **extra)) for n, extra in RENDERERS
            ]
            results = memory(rally, common, configs, data, a.matches)
            last = a.matches
            print(
                f"{'renderer':<14}{'after 1 (MiB)':>14}{'after 2':>9}{f'after {last}':>10}"
                f"{f'{last} / 2':>9}{'peak':>8}   all (MiB)"
            )
            for name, _ in configs:
                if name not in results:
                    continue
                rss, hwm, rc = results[name]
                note = "" if rc == 0 else f"   (exit status {rc})"
                if len(rss) < max(2, last):
                    note += f"   (only {len(rss)} matches seen)"
                at = lambda k: rss[k - 1] / 1024 if len(rss) >= k else float("nan")  # noqa: E731
                ratio = at(last) / at(2) if len(rss) >= max(2, last) else float("nan")
                print(
                    f"{name:<14}{at(1):>14.1f}{at(2):>9.1f}{at(last):>10.1f}{ratio:>9.3f}{hwm / 1024:>8.1f}   "
                    + " ".join(f"{k / 1024:.1f}" for k in rss)
                    + note
                )
            print()
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(data, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
