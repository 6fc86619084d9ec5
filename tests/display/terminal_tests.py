#!/usr/bin/env python3
"""The terminal display under tmux: the half-block cells carry the snapshot's colours reduced
to the pane, keys typed in the pane answer the key waits, Escape and Ctrl+C end the run with
status 0, and the terminal's settings are as before afterwards, signals included.

    terminal_tests.py GIFVIEW SAMPLES_DIR
"""
import errno
import os
import re
import shlex
import subprocess
import sys
import time

from display_helpers import (Failure, check, fit_four_by_three, has_wait, keys_in, picture, read_text,
                             run_cases, skip_unless, trace_lines, wait_for, waits_in)

gifview, samples = sys.argv[1:3]
UPPER_HALF = "\u2580"
sgr = re.compile(r"\x1b\[([0-9;]*)m")


class Pane:
    """A tmux server of the test's own with one pane running the program from a shell, which
    records the terminal's settings before and after it and its exit status."""

    def __init__(self, folder, files, columns, rows):
        self.folder = folder
        self.socket = "gifview-test-%d-%d" % (os.getpid(), int(time.monotonic() * 1000))
        self.trace = os.path.join(folder, "trace.txt")
        self.snapshots = os.path.join(folder, "snapshots")
        os.makedirs(self.snapshots)
        paths = [os.path.join(samples, f) if not f.startswith("missing") else os.path.join(folder, f)
                 for f in files]
        environment = {"GIFVIEW_DISPLAY": "terminal", "GIFVIEW_TRACE": self.trace,
                       "GIFVIEW_SNAPSHOTS": self.snapshots, "ASAN_OPTIONS": "detect_leaks=0"}
        program = " ".join(["env", "-u", "GIFVIEW_KEYS"] +
                           ["%s=%s" % (k, shlex.quote(v)) for k, v in environment.items()] +
                           [shlex.quote(gifview)] + [shlex.quote(p) for p in paths])
        f = lambda name: shlex.quote(os.path.join(folder, name))
        script = ("stty -a > %s; %s 2> %s & echo $! > %s; wait $!; echo $? > %s; stty -a > %s; sleep 300"
                  % (f("stty-before"), program, f("stderr"), f("pid"), f("status"), f("stty-after")))
        # The program's own process gets the terminal as its standard input.
        script = script.replace(" & echo", " < /dev/tty & echo")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(columns), "-y", str(rows),
                  "sh -c " + shlex.quote(script))
        self.tmux("set-option", "-g", "escape-time", "0")

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-L", self.socket] + list(arguments), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=15, text=True)

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def capture(self, colours=True):
        return self.tmux("capture-pane", "-p", *(["-e"] if colours else [])).stdout

    def status(self):
        text = read_text(os.path.join(self.folder, "status")).strip()
        return int(text) if text else None

    def wait_status(self):
        return wait_for("the program to end", lambda: self.status() is not None and [self.status()])[0]

    def pid(self):
        return int(wait_for("the program's process id",
                            lambda: read_text(os.path.join(self.folder, "pid")).strip()))

    def close(self):
        pid_text = read_text(os.path.join(self.folder, "pid")).strip()
        if pid_text and self.status() is None:
            try:
                os.kill(int(pid_text), 9)
            except ProcessLookupError:
                pass
        self.tmux("kill-server")


def cells_of(capture):
    """Rows of (character, foreground, background) from capture-pane -e, which gives a colour
    only where it changes, across line ends too."""
    rows = []
    foreground = background = None
    for line in capture.split("\n"):
        row, at = [], 0
        while at < len(line):
            match = sgr.match(line, at)
            if match:
                codes = [int(c) if c else 0 for c in match.group(1).split(";")]
                i = 0
                while i < len(codes):
                    c = codes[i]
                    if c == 0:
                        foreground = background = None
                    elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
                        colour = tuple(codes[i + 2:i + 5])
                        if c == 38:
                            foreground = colour
                        else:
                            background = colour
                        i += 4
                    elif c == 39:
                        foreground = None
                    elif c == 49:
                        background = None
                    i += 1
                at = match.end()
                continue
            row.append((line[at], foreground, background))
            at += 1
        rows.append(row)
    return rows


def pane_matches_snapshot(pane, snapshot, columns, rows):
    """Every dot of the pane against the snapshot's pixel nearest to the dot's centre."""
    expected = picture(snapshot)
    left, top, width, height = fit_four_by_three(columns, rows * 2)

    def dot(x, y):
        if not (left <= x < left + width and top <= y < top + height):
            return (0, 0, 0)
        sx = int((x - left + 0.5) * expected.width / width)
        sy = int((y - top + 0.5) * expected.height / height)
        return expected.at(sx, sy)

    def matches():
        cells = cells_of(pane.capture())
        if len(cells) < rows or any(len(cells[r]) < columns for r in range(rows)):
            return None
        bad = 0
        for r in range(rows):
            for c in range(columns):
                character, foreground, background = cells[r][c]
                if character != UPPER_HALF or foreground != dot(c, 2 * r) or background != dot(c, 2 * r + 1):
                    bad += 1
        return bad == 0 or None
    wait_for("the pane to show " + os.path.basename(snapshot), matches, seconds=10)


def snapshot_shown(ordinal, columns, rows):
    def action(pane):
        path = os.path.join(pane.snapshots, "%04d.png" % ordinal)
        wait_for("snapshot %d" % ordinal, lambda: os.path.exists(path))
        time.sleep(0.1)
        pane_matches_snapshot(pane, path, columns, rows)
    return action


def text_shown(text):
    return lambda pane: wait_for("'%s' in the pane" % text, lambda: text in pane.capture(colours=False),
                                 seconds=10)


def resized(columns, rows, ordinal):
    def action(pane):
        pane.tmux("resize-window", "-x", str(columns), "-y", str(rows))
        snapshot_shown(ordinal, columns, rows)(pane)
    return action


def keys(*names):
    return lambda pane: pane.send(*names)


def signal_to_program(number):
    return lambda pane: os.kill(pane.pid(), number)


def case_of(files, size, steps, expected_keys, expected_waits, expected_status=0):
    """steps: (key wait, actions); the actions run once the program waits there."""
    def case(folder):
        pane = Pane(folder, files, *size)
        try:
            for ordinal, actions in steps:
                wait_for("key wait %d" % ordinal, lambda: has_wait(pane.trace, ordinal))
                for action in actions:
                    action(pane)
            status = pane.wait_status()
            trace = trace_lines(pane.trace)
            check(status == expected_status, "exit status %s, expected %s" % (status, expected_status))
            check(keys_in(trace) == expected_keys, "keys %s, expected %s" % (keys_in(trace), expected_keys))
            check(len(waits_in(trace)) == expected_waits, "key waits: %s" % waits_in(trace))
            if expected_status == 0:
                check(trace[-1] == "setmode 03", "the start-up mode was not set again last: " + trace[-1])
            before = read_text(os.path.join(folder, "stty-before"))
            after = wait_for("the settings afterwards", lambda: read_text(os.path.join(folder, "stty-after")))
            # The size is the window's, not a setting: a resize changes it.
            pane_size = re.compile(r"rows \d+; columns \d+;")
            check(before and pane_size.sub("", before) == pane_size.sub("", after),
                  "the terminal's settings changed:\n%s\n%s" % (before, after))
        finally:
            pane.close()
    return case


def open_for_writing(path, seconds=20):
    """A FIFO's writing end, once the program has opened the other."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            return os.open(path, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as error:
            if error.errno != errno.ENXIO or time.monotonic() > deadline:
                raise Failure("the program did not open the FIFO: %s" % error)
            time.sleep(0.05)


def fifo_read_while_resized(folder):
    """A picture fed through a FIFO in pieces, the window resized between them: every resize
    interrupts a read, and the picture must come out whole all the same."""
    source = os.path.join(samples, "svga800.gif")
    reference = os.path.join(folder, "reference")
    os.makedirs(reference)
    subprocess.run([gifview, source], timeout=60, check=True, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, GIFVIEW_DISPLAY="none", GIFVIEW_KEYS="esc",
                            GIFVIEW_SNAPSHOTS=reference, ASAN_OPTIONS="detect_leaks=0"))
    with open(source, "rb") as f:
        data = f.read()
    fifo = os.path.join(folder, "fed.gif")
    os.mkfifo(fifo)
    pane = Pane(folder, [fifo], 80, 24)
    try:
        pipe = open_for_writing(fifo)
        os.set_blocking(pipe, True)
        piece = len(data) // 20 + 1
        for n, at in enumerate(range(0, len(data), piece)):
            try:
                os.write(pipe, data[at:at + piece])
            except BrokenPipeError:
                raise Failure("the program stopped reading the FIFO at byte %d of %d" % (at, len(data)))
            time.sleep(0.05)
            pane.tmux("resize-window", "-x", str(60 + 20 * (n % 2)), "-y", str(18 + 6 * (n % 2)))
            time.sleep(0.05)
        os.close(pipe)
        wait_for("key wait 1", lambda: has_wait(pane.trace, 1))
        shown = os.path.join(pane.snapshots, "0001.png")
        wait_for("snapshot 1", lambda: os.path.exists(shown))
        time.sleep(0.1)
        check(picture(shown).data == picture(os.path.join(reference, "0001.png")).data,
              "the picture read from the FIFO differs from the file's")
        pane.send("Escape")
        check(pane.wait_status() == 0, "exit status %s" % pane.status())
    finally:
        pane.close()


def main():
    skip_unless("tmux", "convert", "stty")
    cases = [
        ("pictures in half blocks, a resize redrawn; a cursor key goes on, Escape ends the run",
         case_of(["vga320.gif", "tiles.gif", "vga320.gif"], (80, 24),
                 [(1, [snapshot_shown(1, 80, 24), resized(64, 20, 1), keys("Right")]),
                  (2, [snapshot_shown(2, 64, 20), keys("Escape")])],
                 [0, 77, 27], 2)),
        ("characters, Enter, Backspace and function keys; the message as text",
         case_of(["tiles.gif", "missing.gif", "ega640.gif", "vga320.gif", "tiles.gif"], (100, 30),
                 [(1, [snapshot_shown(1, 100, 30), keys("B")]),
                  (2, [text_shown("Cannot open file "), keys("Escape")]),
                  (3, [snapshot_shown(3, 100, 30), keys("Enter")]),
                  (4, [keys("BSpace")]),
                  (5, [keys("F10")])],
                 [66, 27, 13, 8, 0, 68], 5)),
        ("Ctrl+C ends the run as Escape would",
         case_of(["vga320.gif", "tiles.gif"], (80, 24), [(1, [keys("C-c")])], [27], 1)),
        ("Ctrl+C at a message: it passes, the next picture ends the run",
         case_of(["missing.gif", "vga320.gif", "tiles.gif"], (80, 24), [(1, [keys("C-c")])], [27, 27], 2)),
        ("a termination signal leaves the terminal as it was",
         case_of(["vga320.gif", "tiles.gif"], (80, 24), [(1, [signal_to_program(15)])], [], 1, 128 + 15)),
        ("a picture from a FIFO comes out whole while the window is resized", fifo_read_while_resized),
    ]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
