"""A private Xvfb server on a free display, for the windowed tests and benchmarks."""
import os
import subprocess


def start_xvfb(width, height):
    """Starts Xvfb: (process, ":N"), or (None, None) when it does not start."""
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{width}x{height}x24",
                             "-nolisten", "tcp"],
                            pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    display = os.read(rfd, 16).decode().strip()
    os.close(rfd)
    if not display:
        xvfb.kill()
        xvfb.wait()
        return None, None
    return xvfb, ":" + display
