#!/usr/bin/env python3
"""The whole program against a bare SDL2 window, under a private Xvfb:
time from start to the first presented frame, peak memory, and the CPU that
rally uses while a match plays in real time. Builds nothing; a measurement,
not a test, so it always exits 0.

Usage: program_bench.py [BUILD_DIR] [-n RUNS] [--play SECONDS]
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


def run_once(cmd, env):
    """Runs cmd to its end: (wall seconds, peak RSS in KiB, CPU seconds, exit status)."""
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    return wall, ru.ru_maxrss, ru.ru_utime + ru.ru_stime, p.returncode


def cpu_seconds(pid):
    """utime + stime of a running process, from /proc/<pid>/stat."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def play_cpu(cmd, env, warm, play):
    """CPU share of cmd over `play` seconds, counted from `warm` seconds after its start."""
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(warm)
    c0, t0 = cpu_seconds(p.pid), time.perf_counter()
    time.sleep(play)
    c1, t1 = cpu_seconds(p.pid), time.perf_counter()
    _, status, ru = os.wait4(p.pid, 0)
    return c1 - c0, t1 - t0, ru.ru_maxrss, os.waitstatus_to_exitcode(status)


def median_runs(cmd, env, n):
    runs = [run_once(cmd, env) for _ in range(n)]
    failed = [r[3] for r in runs if r[3] != 0]
    return (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
            failed[0] if failed else 0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", nargs="?", default="build/release")
    ap.add_argument("-n", "--runs", type=int, default=15)
    ap.add_argument("--play", type=float, default=10, help="seconds of match play for the CPU figure")
    a = ap.parse_args()

    rally = os.path.join(a.build, "rally")
    bare = os.path.join(a.build, "bench", "bare_sdl")
    for exe in (rally, bare):
        if not os.access(exe, os.X_OK):
            print(f"program_bench: {exe} is missing; build it first (cmake --preset release && "
                  "cmake --build build/release)")
            return 0
    if not shutil.which("Xvfb"):
        print("program_bench: Xvfb is missing (./scripts/setup.sh installs it)")
        return 0

    xvfb, display = start_xvfb(W, H)
    if not xvfb:
        print("program_bench: Xvfb did not start")
        return 0
    data = tempfile.mkdtemp(prefix="rally_bench_")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    try:
        common = ["--data-dir", data, "--screen", f"{W}x{H}"]
        # Warm the file cache so the first run is not the odd one out.
        run_once([bare], env)
        run_once([rally, "--frames", "1"] + common, env)

        bare_t, bare_rss, bare_rc = median_runs([bare], env, a.runs)
        rows = [("bare_sdl", bare_t, bare_rss, bare_rc)]
        for scene, name in ((0, "rally (splash)"), (2, "rally (timer match)")):
            t, rss, rc = median_runs([rally, "--frames", "1", "--scene", str(scene)] + common, env, a.runs)
            rows.append((name, t, rss, rc))

        print(f"Start-up to the first presented frame, then exit; median of {a.runs} runs")
        print(f"{'program':<22}{'time (ms)':>12}{'x bare':>9}{'peak RSS (MiB)':>17}{'x bare':>9}")
        for name, t, rss, rc in rows:
            note = "" if rc == 0 else f"   (exit status {rc})"
            print(f"{name:<22}{t * 1000:>12.1f}{t / bare_t:>9.2f}{rss / 1024:>17.1f}{rss / bare_rss:>9.2f}{note}")

        warm = 2.0  # start-up and the opening transition are not play
        cpu, wall, rss, rc = play_cpu([rally, "--scene", "2", "--seconds", str(warm + a.play + 1)] + common,
                                      env, warm, a.play)
        print()
        print(f"Timer match played in the window at 60 frames a second: {a.play:g} s, from {warm:g} s after start")
        print(f"{'wall (s)':>10}{'CPU (s)':>10}{'CPU use (% of one core)':>26}{'peak RSS (MiB)':>17}")
        note = "" if rc == 0 else f"   (exit status {rc})"
        print(f"{wall:>10.2f}{cpu:>10.3f}{100 * cpu / wall:>26.1f}{rss / 1024:>17.1f}{note}")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(data, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
