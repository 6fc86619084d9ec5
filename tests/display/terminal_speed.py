#!/usr/bin/env python3
"""How much longer a 4000x3000 256-colour picture takes to decode with the terminal display
than with no display, for each kind of terminal GIFVIEW_TERMINAL names: in a tmux pane, and
on a pseudo-terminal read as fast as the program writes (a terminal that keeps up, so the
figures are the program's own cost). Not a test: it prints the times and the ratios; the
goal is at most 1.25 in half blocks.

    terminal_speed.py [BUILD_DIR] [RUNS] [COLUMNS ROWS]

Decoding is timed from the program's own trace, read through a pipe as the lines come: from
the mode set that starts the picture to the key wait after it, as the window benchmark does.
tmux reads sixel and kitty images and drops them; a kitty image, uncompressed RGBA in base64,
is some megabytes, which tmux takes in far slower than a terminal made for them.
"""
import fcntl
import os
import pty
import shlex
import shutil
import statistics
import subprocess
import struct
import sys
import tempfile
import termios
import threading
import time

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(root, "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
columns, rows = (int(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (120, 40)
gifview = os.path.join(build, "gifview")
large = os.path.join(build, "display-speed-4000x3000.gif")


def in_tmux(variables, folder):
    """Runs the program in a tmux pane of its own until it ends."""
    done = os.path.join(folder, "done")
    command = "env -u GIFVIEW_SNAPSHOTS %s %s %s; touch %s" % (
        " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in variables.items()), shlex.quote(gifview),
        shlex.quote(large), shlex.quote(done))
    socket = "gifview-speed-%d-%d" % (os.getpid(), int(time.monotonic() * 1000))
    tmux = ["tmux", "-L", socket]
    subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-x", str(columns), "-y", str(rows),
                           "sh -c " + shlex.quote(command + "; sleep 30")], check=True)
    try:
        deadline = time.monotonic() + 120
        while not os.path.exists(done) and time.monotonic() < deadline:
            time.sleep(0.05)
    finally:
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)


def on_pty(variables, folder):
    """Runs the program on a pseudo-terminal with cells of 8x16 pixels, read as it writes."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, columns * 8, rows * 16))
    env = {k: v for k, v in os.environ.items() if not k.startswith("GIFVIEW_")}
    env.update(variables)
    process = subprocess.Popen([gifview, large], stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, env=env)
    os.close(slave)

    def drain():
        while True:
            try:
                if not os.read(master, 1 << 20):
                    return
            except OSError:
                return
    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    process.wait(timeout=120)
    reader.join(timeout=10)
    os.close(master)


def decoding_seconds(environment, run):
    """One run: the time from the picture's mode set to its key wait."""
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
                if line.startswith("wait"):
                    times["wait"] = now
                    return
    reader = threading.Thread(target=read_trace, daemon=True)
    reader.start()
    variables = dict(environment, GIFVIEW_KEYS="esc", GIFVIEW_TRACE=fifo, TERM="screen-256color")
    try:
        run(variables, folder)
        reader.join(timeout=10)
    finally:
        os.close(keeping)
        shutil.rmtree(folder, ignore_errors=True)
    if "wait" not in times:
        sys.exit("terminal_speed.py: the program did not reach its key wait")
    return times["wait"] - times["mode"]


def main():
    if shutil.which("tmux") is None:
        sys.exit("terminal_speed.py: needs tmux")
    if not os.path.exists(large):
        print("Writing %s (once)..." % large)
        subprocess.run(["convert", "-size", "4000x3000", "-seed", "7", "plasma:red-blue", "+noise", "Gaussian",
                        "-colors", "256", large], check=True)
    choices = [("none", {"GIFVIEW_DISPLAY": "none"})]
    for kind in ("truecolor", "256", "16", "ascii", "sixel", "kitty"):
        label = "terminal, %s%s" % (kind, " (half blocks)" if kind in ("truecolor", "256", "16") else "")
        choices.append((label, {"GIFVIEW_DISPLAY": "terminal", "GIFVIEW_TERMINAL": kind}))
    for place, run in (("a %dx%d tmux pane" % (columns, rows), in_tmux),
                       ("a %dx%d pseudo-terminal read as fast as written" % (columns, rows), on_pty)):
        times = {name: [] for name, _ in choices}
        ratios = {name: [] for name, _ in choices}
        # In rounds, each kind against the run without a display just before it, so that a
        # busy moment of the machine weighs on both alike.
        for _ in range(runs):
            for name, environment in choices:
                times[name].append(decoding_seconds(environment, run))
                ratios[name].append(times[name][-1] / times["none"][-1])
        print("In %s, medians of %d rounds:" % (place, runs))
        ratio = {name: statistics.median(r) for name, r in ratios.items()}
        for name, _ in choices:
            print("  %-34s %7.1f ms   ratio %.2f" % (name + ":", statistics.median(times[name]) * 1000, ratio[name]))
        half_blocks = max(ratio[name] for name, _ in choices if "half blocks" in name)
        print("  Goal, at most 1.25 in half blocks: %s (%.2f)" % ("met" if half_blocks <= 1.25 else "NOT met",
                                                                half_blocks))


if __name__ == "__main__":
    main()
