#!/usr/bin/env python3
"""Instructions counted by callgrind (valgrind), which the machine's load
does not move, for this build beside a baseline's, the two in turn:
- a whole headless process of 60 s opened straight into a timer match
  (--scene 2) and into a knockout match (--scene 3, which ends and leaves
  the menu for the rest), from its first instruction to its exit;
- the mean cost of a frame (Engine::RunFrame and all it calls) over 30 s of
  the menu left alone (--scene 1) and of a timer match (--scene 2);
- in the knockout run, the share of all instructions spent in working out
  whether objects are shown with their parents (SceneObject::shownInTree and
  what it calls) and in the controls' dispatch (Controls::Dispatch).

Usage: instructions.py [BUILD_DIR] (--vs OTHER_BUILD_DIR | --base REV)
  BUILD_DIR defaults to build/release; --base REV builds commit REV's rally
  (release) in build/base-REV from `git archive`, once, and compares with it.
A measurement, not a test: it always exits 0.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
FPS = 60


def build_base(rev):
    """The release rally of commit `rev`, built once in build/base-<rev>."""
    sha = subprocess.run(
        ["git", "-C", ROOT, "rev-parse", "--short", rev], capture_output=True, text=True
    )
    if sha.returncode != 0:
        return None, f"no commit {rev}"
    out = os.path.join(ROOT, "build", "base-" + sha.stdout.strip())
    if os.access(os.path.join(out, "build", "rally"), os.X_OK):
        return os.path.join(out, "build"), None
    os.makedirs(out, exist_ok=True)
    tar = subprocess.Popen(
        ["git", "-C", ROOT, "archive", sha.stdout.strip()], stdout=subprocess.PIPE
    )
    subprocess.run(["tar", "-x", "-C", out], stdin=tar.stdout, check=True)
    tar.wait()
    b = os.path.join(out, "build")
    steps = [
        [
            "cmake",
            "-S",
            out,
            "-B",
            b,
            "-G",
            "Ninja",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DRALLY_BUILD_TESTS=OFF",
            "-DRALLY_BUILD_BENCH=OFF",
        ],
        ["cmake", "--build", b, "-j", "6", "--target", "rally"],
    ]
    for cmd in steps:
        r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0:
            return None, "the baseline did not build: " + r.stderr[-2000:]
    return b, None


def callgrind(rally, args, tmp, toggle=None):
    """Runs rally under callgrind: (total instructions, path of its output)."""
    out = tempfile.mktemp(prefix="cg.", dir=tmp)
    data = tempfile.mkdtemp(prefix="data.", dir=tmp)
    cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]
    if toggle:
        cmd.append("--toggle-collect=" + toggle)
    cmd += [rally, "--headless", "--seed", "1", "--data-dir", data] + args
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    total = None
    with open(out) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                total = int(line.split()[1])
    return total, out


def share(out, pattern):
    """The largest inclusive cost of the functions whose names match, as a
    share of the whole run (a recursive call's inner levels left out)."""
    r = subprocess.run(
        ["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
        capture_output=True,
        text=True,
    )
    total, best = None, 0
    for line in r.stdout.splitlines():
        m = re.match(r"\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)", line)
        if not m:
            continue
        n = int(m.group(1).replace(",", ""))
        if "PROGRAM TOTALS" in m.group(2):
            total = n
        elif re.search(pattern, m.group(2)) and "'" not in m.group(2).split("[")[0]:
            best = max(best, n)
    return best / total if total else float("nan")


def main():
    ap = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    ap.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "release"))
    g = ap.add_mutually_exclusive_group(required=True)
    g.add_argument("--vs", help="the baseline's build directory")
    g.add_argument("--base", help="a commit to build and compare with")
    a = ap.parse_args()
    if not shutil.which("valgrind") or not shutil.which("callgrind_annotate"):
        print("instructions: valgrind is missing (apt-get install valgrind)")
        return 0
    base = a.vs
    if a.base:
        base, err = build_base(a.base)
        if err:
            print("instructions: " + err)
            return 0
    builds = [base, a.build]
    for b in builds:
        if not os.access(os.path.join(b, "rally"), os.X_OK):
            print(f"instructions: {b}/rally is missing; build it first")
            return 0

    runs = [  # (row, arguments, counted only inside this function, divided by)
        ("60 s headless, --scene 2 (M)", ["--scene", "2", "--seconds", "60"], None, 1e6),
        ("60 s headless, --scene 3 (M)", ["--scene", "3", "--seconds", "60"], None, 1e6),
        (
            "menu frame, mean of 30 s (k)",
            ["--scene", "1", "--seconds", "30"],
            "rally::Engine::RunFrame(double)",
            30 * FPS * 1e3,
        ),
        (
            "match frame, mean of 30 s (k)",
            ["--scene", "2", "--seconds", "30"],
            "rally::Engine::RunFrame(double)",
            30 * FPS * 1e3,
        ),
    ]
    shares = [
        ("--scene 3: shownInTree share", r"SceneObject::(shownInTree|LookUpTree)\(\)"),
        ("--scene 3: Controls::Dispatch share", r"Controls::Dispatch\(\)"),
    ]
    tmp = tempfile.mkdtemp(prefix="rally_instructions_")
    try:
        rows = []
        knockout = [None, None]
        for name, args, toggle, unit in runs:
            figures = []
            for k, b in enumerate(builds):  # the two in turn
                total, out = callgrind(os.path.join(b, "rally"), args, tmp, toggle)
                figures.append(total / unit if total else float("nan"))
                if args[1] == "3" and not toggle:
                    knockout[k] = out
            rows.append((name, figures))
        col = lambda v: f"{v:>14.2f}"  # noqa: E731
        print("Instructions (callgrind), seed 1, 60 frames a second; the builds in turn")
        print(f"{'':<40}{'baseline':>14}{'this build':>14}{'ratio':>10}")
        for name, (x, y) in rows:
            print(f"{name:<40}{col(x)}{col(y)}{y / x:>10.2f}")
        for name, pattern in shares:
            x, y = (share(o, pattern) * 100 if o else float("nan") for o in knockout)
            print(f"{name + ' (%)':<40}{col(x)}{col(y)}")
        print("baseline:   " + base + "\nthis build: " + a.build)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
