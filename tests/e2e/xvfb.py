"""A private Xvfb server on a free display, for the windowed tests and benchmarks."""
import fcntl
import os
import subprocess
import tempfile
import time


def start_xvfb(width, height):
    """Starts Xvfb: (process, ":N"), or (None, None) when it does not start."""
    # Servers starting at once race for the same free display, and the loser
    # dies after it has named it; one start at a time, each checked to answer.
    with open(os.path.join(tempfile.gettempdir(), "rally-xvfb.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for _ in range(10):
            xvfb, display = _start(width, height)
            if xvfb is not None:
                return xvfb, display
    return None, None


def _start(width, height):
    rfd, wfd = os.pipe()
    # -noreset: the server would otherwise reset whenever its last client
    # leaves, and name its display again on a pipe nobody reads.
    xvfb = subprocess.Popen(
        [
            "Xvfb",
            "-displayfd",
            str(wfd),
            "-screen",
            "0",
            f"{width}x{height}x24",
            "-nolisten",
            "tcp",
            "-noreset",
        ],
        pass_fds=(wfd,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(wfd)
    display = os.read(rfd, 16).decode().strip()
    os.close(rfd)
    if display:
        display = ":" + display
        for _ in range(50):
            if xvfb.poll() is not None:
                break
            probe = subprocess.run(
                ["xdpyinfo", "-display", display],
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )
            if probe.returncode == 0 and xvfb.poll() is None:
                return xvfb, display
            time.sleep(0.1)
    xvfb.kill()
    xvfb.wait()
    return None, None
