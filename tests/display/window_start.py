#!/usr/bin/env python3
"""How long the program takes from its start to its first picture in a window: full screen
and windowed, on a bare X server and under a window manager (openbox), each on a private
Xvfb. Not a test: it prints the times.

    window_start.py [BUILD_DIR] [RUNS]

The time runs from starting the process to the key wait of the first picture, read from the
program's trace through a pipe as the lines come: by then the window is open and the picture
decoded, and the key wait shows it at once.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
gifview = os.path.join(build, "gifview")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402


def seconds_to_first_picture(picture, environment):
    folder = tempfile.mkdtemp(prefix="gifview-start-")
    fifo = os.path.join(folder, "trace")
    os.mkfifo(fifo)
    reading = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    keeping = os.open(fifo, os.O_WRONLY)  # the pipe never reads as ended between the program's opens
    os.set_blocking(reading, True)
    seen = {}

    def read_trace():
        with os.fdopen(reading) as trace:
            for line in trace:
                if line.startswith("wait"):
                    seen["wait"] = time.monotonic()
                    return
    reader = threading.Thread(target=read_trace, daemon=True)
    reader.start()
    env = dict(os.environ, GIFVIEW_KEYS="esc", GIFVIEW_TRACE=fifo, GIFVIEW_DISPLAY="window", **environment)
    for name in ("GIFVIEW_SNAPSHOTS", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    start = time.monotonic()
    process = subprocess.Popen([gifview, picture], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    process.wait(timeout=60)
    reader.join(timeout=10)
    os.close(keeping)
    os.unlink(fifo)
    os.rmdir(folder)
    return seen["wait"] - start


def main():
    pictures = [os.path.join(build, "samples", name) for name in ("vga320.gif", "svga1024.gif")]
    results = []
    for managed in (False, True):
        if managed and shutil.which("openbox") is None:
            print("openbox is not there: no figures under a window manager")
            continue
        started = start_xvfb("1280x1024x24")
        if started is None:
            sys.exit("window_start.py: Xvfb did not start")
        server, display = started
        manager = None
        try:
            if managed:
                manager = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(1.0)
            for windowed in ("0", "1"):
                for picture in pictures:
                    times = [seconds_to_first_picture(picture, {"DISPLAY": display, "GIFVIEW_WINDOWED": windowed})
                             for _ in range(runs)]
                    results.append(("openbox" if managed else "bare X server",
                                    "windowed" if windowed == "1" else "full screen",
                                    os.path.basename(picture), statistics.median(times), min(times)))
        finally:
            if manager is not None:
                manager.terminate()
                manager.wait(timeout=10)
            stop_xvfb(server)
    for where, how, picture, median, best in results:
        print("%-14s %-12s %-13s median %6.1f ms   best %6.1f ms" % (where, how, picture, median * 1000, best * 1000))


if __name__ == "__main__":
    main()
