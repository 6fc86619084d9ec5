#!/usr/bin/env python3
"""How much longer a 4000x3000 256-colour picture takes to decode with the window display
open (under a private Xvfb) than with no display. Not a test: it prints the times, their
medians and each pass's ratio; the goal is at most 1.25 full screen in every pass (exit
status 1 when a pass misses it).

    window_speed.py [BUILD_DIR] [RUNS]

Decoding is timed from the program's own trace, read through a pipe as the lines come: from
the mode set that starts the picture (or the window's opening, which comes after it) to the
key wait after it. That leaves out what is not decoding: the start, the window's opening, the
picture shown at the key wait, the end.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
gifview = os.path.join(build, "gifview")
large = os.path.join(build, "display-speed-4000x3000.gif")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402


def decoding_seconds(environment):
    """One run: the time from the picture's mode set to its key wait, by the trace."""
    folder = tempfile.mkdtemp(prefix="gifview-speed-")
    fifo = os.path.join(folder, "trace")
    os.mkfifo(fifo)
    times = {}
    # The program opens the trace once to check it and again for good; a writer of our own
    # keeps the pipe from reading as ended in between, when lines written could be lost.
    reading = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    keeping = os.open(fifo, os.O_WRONLY)
    os.set_blocking(reading, True)

    def read_trace():
        with os.fdopen(reading) as trace:
            for line in trace:
                now = time.monotonic()
                if (line.startswith("vesamode") or line.startswith("setmode")) and "mode" not in times:
                    times["mode"] = now
                # The window opens after the picture's mode is set: decoding is timed from then.
                if line.startswith("display ") and "mode" in times:
                    times["mode"] = now
                if line.startswith("wait"):
                    times["wait"] = now
                    return
    reader = threading.Thread(target=read_trace, daemon=True)
    reader.start()
    env = dict(os.environ, GIFVIEW_KEYS="esc", GIFVIEW_TRACE=fifo, **environment)
    env.pop("GIFVIEW_SNAPSHOTS", None)
    process = subprocess.Popen([gifview, large], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    process.wait(timeout=120)
    reader.join(timeout=10)
    os.close(keeping)
    os.unlink(fifo)
    os.rmdir(folder)
    return times["wait"] - times["mode"]


GOAL = 1.25


def main():
    if not os.path.exists(large):
        print("Writing %s (once)..." % large)
        subprocess.run(["convert", "-size", "4000x3000", "-seed", "7", "plasma:red-blue", "+noise", "Gaussian",
                        "-colors", "256", large], check=True)
    started = start_xvfb("1280x1024x24")
    if started is None:
        sys.exit("window_speed.py: Xvfb did not start")
    server, display = started
    try:
        choices = [("none", {"GIFVIEW_DISPLAY": "none"}),
                   ("window (full screen)", {"GIFVIEW_DISPLAY": "window", "DISPLAY": display}),
                   ("window (GIFVIEW_WINDOWED=1)",
                    {"GIFVIEW_DISPLAY": "window", "GIFVIEW_WINDOWED": "1", "DISPLAY": display})]
        times = {name: [] for name, _ in choices}
        # Interleaved, so that a busy moment of the machine weighs on all alike.
        for _ in range(runs):
            for name, environment in choices:
                times[name].append(decoding_seconds(environment))
        middle = {name: statistics.median(taken) for name, taken in times.items()}
        print("medians of %d runs each:" % runs)
        for name, _ in choices:
            print("%-28s %6.1f ms   ratio %.2f" % (name + ":", middle[name] * 1000, middle[name] / middle["none"]))
        # A pass: one run of each choice, one straight after the other.
        passes = {name: [t / n for t, n in zip(times[name], times["none"])] for name, _ in choices[1:]}
        for name, ratios in passes.items():
            print("%-28s ratio in each pass: %s" % (name + ":", " ".join("%.2f" % r for r in ratios)))
        worst = max(passes["window (full screen)"])
        print("full screen, worst pass %.2f (goal: at most %.2f): %s" % (worst, GOAL, "met" if worst <= GOAL else "MISSED"))
        return 0 if worst <= GOAL else 1
    finally:
        stop_xvfb(server)


if __name__ == "__main__":
    sys.exit(main())
