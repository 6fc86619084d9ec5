#!/usr/bin/env python3
"""The terminal display under tmux: in each kind of terminal GIFVIEW_TERMINAL names, the
cells carry the snapshot's colours averaged over what each covers, in the colours of that
kind only; the text screen is readable with its cursor shown; keys typed in the pane answer
the key waits, Escape and Ctrl+C end the run with status 0, and the terminal's settings are
as before afterwards, signals included.

    terminal_tests.py GIFVIEW SAMPLES_DIR
"""
import errno
import os
import re
import shlex
import socket
import subprocess
import sys
import time

from display_helpers import (Failure, check, fit_four_by_three, has_wait, keys_in, picture, read_text,
                             run_cases, skip_unless, trace_lines, wait_for, waits_in)

gifview, samples = sys.argv[1:3]
UPPER_HALF = "\u2580"
sgr = re.compile(r"\x1b\[([0-9;]*)m")
# The 16 colours libchafa takes a terminal's first 16 to be, and xterm's 6x6x6 cube and greys.
SIXTEEN = [(0, 0, 0), (128, 0, 0), (0, 112, 0), (112, 112, 0), (0, 0, 112), (112, 0, 112), (0, 112, 112),
           (192, 192, 192), (64, 64, 64), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
           (0, 255, 255), (255, 255, 255)]
CUBE = [0, 95, 135, 175, 215, 255]


def rgb_of(colour):
    """A colour as capture-pane gives it, ("direct", (r, g, b)), ("256", n) or ("16", n), in RGB."""
    kind, value = colour
    if kind == "direct":
        return value
    if kind == "16" or value < 16:
        return SIXTEEN[value]
    if value >= 232:
        return (8 + 10 * (value - 232),) * 3
    value -= 16
    return (CUBE[value // 36], CUBE[value // 6 % 6], CUBE[value % 6])


class Pane:
    """A tmux server of the test's own with one pane running the program from a shell, which
    records the terminal's settings before and after it and its exit status."""

    def __init__(self, folder, files, columns, rows, terminal="truecolor", extra=None, errors_in_pane=False):
        self.folder = folder
        self.socket = "gifview-test-%d-%d" % (os.getpid(), int(time.monotonic() * 1000))
        self.trace = os.path.join(folder, "trace.txt")
        self.snapshots = os.path.join(folder, "snapshots")
        os.makedirs(self.snapshots)
        paths = [os.path.join(samples, f) if not f.startswith("missing") else os.path.join(folder, f)
                 for f in files]
        environment = {"GIFVIEW_DISPLAY": "terminal", "GIFVIEW_TRACE": self.trace,
                       "GIFVIEW_SNAPSHOTS": self.snapshots, "ASAN_OPTIONS": "detect_leaks=0"}
        environment.update(extra or {})
        if terminal:
            environment["GIFVIEW_TERMINAL"] = terminal
        else:
            # Found out: tmux, which libchafa knows passes 24-bit colour on, answering the
            # query for images without sixels.
            environment["TERM"] = "screen-256color"
        program = " ".join(["env", "-u", "GIFVIEW_KEYS", "-u", "GIFVIEW_TERMINAL", "-u", "COLORTERM", "-u", "TERM_PROGRAM"] +
                           ["%s=%s" % (k, shlex.quote(v)) for k, v in environment.items()] +
                           [shlex.quote(gifview)] + [shlex.quote(p) for p in paths])
        f = lambda name: shlex.quote(os.path.join(folder, name))
        # The error stream goes to a file, or to the pane, where a prompt then follows it.
        errors, prompt = ("", "; printf PROMPT") if errors_in_pane else ("2> " + f("stderr"), "")
        script = ("stty -a > %s; %s %s & echo $! > %s; wait $!; echo $? > %s; stty -a > %s%s; sleep 300"
                  % (f("stty-before"), program, errors, f("pid"), f("status"), f("stty-after"), prompt))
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
        return self.tmux("capture-pane", "-p", "-N", *(["-e"] if colours else [])).stdout

    def cursor(self):
        """Column, row and whether the cursor is shown."""
        x, y, shown = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").stdout.split()
        return int(x), int(y), shown == "1"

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
    only where it changes, across line ends too. A colour is ("direct", (r, g, b)),
    ("256", n), ("16", n), or None for the terminal's own."""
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
                    colour, layer = None, None
                    if c == 0:
                        foreground = background = None
                    elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
                        colour, layer = ("direct", tuple(codes[i + 2:i + 5])), c
                        i += 4
                    elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        colour, layer = ("256", codes[i + 2]), c
                        i += 2
                    elif 30 <= c <= 37 or 90 <= c <= 97:
                        colour, layer = ("16", c - 30 if c < 90 else c - 82), 38
                    elif 40 <= c <= 47 or 100 <= c <= 107:
                        colour, layer = ("16", c - 40 if c < 100 else c - 92), 48
                    elif c == 39:
                        foreground = None
                    elif c == 49:
                        background = None
                    if layer == 38:
                        foreground = colour
                    elif layer == 48:
                        background = colour
                    i += 1
                at = match.end()
                continue
            row.append((line[at], foreground, background))
            at += 1
        rows.append(row)
    return rows


# What each kind of terminal may be sent. In direct colour each dot is the snapshot averaged
# over what it covers; with a palette, dithered, each dot is one of the palette's colours
# nearest to that average (all but a few, on edges, where averages differ a little).
KINDS = {
    "truecolor": {"colours": "direct", "tolerance": 32},
    "256": {"colours": "256", "palette": [rgb_of(("256", n)) for n in range(16, 256)], "nearest": 4},
    "16": {"colours": "16", "palette": [rgb_of(("16", n)) for n in range(16)], "nearest": 4},
}
PALETTE_MISSES = 0.03


def far(kind, shown, wanted):
    settings = KINDS[kind]
    if "tolerance" in settings:
        return max(abs(shown[c] - wanted[c]) for c in range(3)) > settings["tolerance"]
    nearest = sorted(settings["palette"], key=lambda p: sum((p[c] - wanted[c]) ** 2 for c in range(3)))
    return shown not in nearest[:settings["nearest"]]


def averaged(snapshot, width, height):
    """The snapshot reduced to width x height, each pixel the average of those it covers."""
    return picture(snapshot, "-filter", "Box", "-resize", "%dx%d!" % (width, height))


def pane_matches_snapshot(pane, snapshot, columns, rows, kind="truecolor"):
    """The picture's cells at 4:3 in the middle of the pane, black around them; their dots
    against the snapshot averaged, in the kind's colours only."""
    left, top, width, height = fit_four_by_three(columns, rows, 2.0)
    expected = averaged(snapshot, width, height * 2)
    settings = KINDS[kind]
    seen = {"text": "", "why": "nothing captured"}

    def dots(cells):
        found = {}
        for r in range(top, top + height):
            for c in range(left, left + width):
                character, foreground, background = cells[r][c]
                if character != UPPER_HALF or foreground is None or background is None:
                    raise Failure("cell %d,%d is %r in %s, %s" % (c, r, character, foreground, background))
                for colour in (foreground, background):
                    if colour[0] != settings["colours"] or (colour[0] == "256" and colour[1] < 16):
                        raise Failure("cell %d,%d has colour %s in a %s terminal" % (c, r, colour, kind))
                found[(c - left, 2 * (r - top))] = rgb_of(foreground)
                found[(c - left, 2 * (r - top) + 1)] = rgb_of(background)
        return found

    def matches():
        text = pane.capture()
        seen["text"] = text
        cells = cells_of(text)
        if len(cells) < rows or any(len(cells[r]) < columns for r in range(rows)):
            seen["why"] = "the pane is not full"
            return None
        for r in range(rows):
            for c in list(range(left)) + list(range(left + width, columns)) if top <= r < top + height else \
                    range(columns):
                character, foreground, background = cells[r][c]
                if character != " " or background is None or rgb_of(background) != (0, 0, 0):
                    seen["why"] = "border cell %d,%d is %r in %s" % (c, r, character, background)
                    return None
        try:
            got = dots(cells)
        except Failure as why:
            seen["why"] = str(why)
            return None
        bad = [(x, y) for y in range(height * 2) for x in range(width) if far(kind, got[(x, y)], expected.at(x, y))]
        allowed = 0 if "tolerance" in settings else PALETTE_MISSES * width * height * 2
        if len(bad) > allowed:
            seen["why"] = "%d of %d dots far from the snapshot, first at %s: shown %s, expected %s" % (
                len(bad), width * height * 2, bad[0], got[bad[0]], expected.at(*bad[0]))
            return None
        return True
    try:
        wait_for("the pane to show " + os.path.basename(snapshot), matches, seconds=10)
    except Failure as failure:
        raise Failure("%s: %s; the pane:\n%s" % (failure, seen["why"], seen["text"][-3000:]))


def ascii_pane(pane, columns, rows):
    """An ASCII picture: no colour at all, printable characters only, not all blank."""
    left, top, width, height = fit_four_by_three(columns, rows, 2.0)
    seen = {}

    def plain():
        seen["text"] = pane.capture()
        lines = seen["text"].split("\n")
        if "\x1b" in seen["text"] or len(lines) < rows:
            return None
        picture_text = "".join(line[left:left + width] for line in lines[top:top + height])
        return all(" " <= ch <= "~" for ch in seen["text"].replace("\n", "")) and picture_text.strip() != ""
    try:
        wait_for("an ASCII picture", plain, seconds=10)
    except Failure as failure:
        raise Failure("%s; the pane:\n%r" % (failure, seen.get("text", "")[-2000:]))


def snapshot_shown(ordinal, columns, rows, kind="truecolor"):
    def action(pane):
        path = os.path.join(pane.snapshots, "%04d.png" % ordinal)
        wait_for("snapshot %d" % ordinal, lambda: os.path.exists(path))
        time.sleep(0.1)
        if kind == "ascii":
            ascii_pane(pane, columns, rows)
        else:
            pane_matches_snapshot(pane, path, columns, rows, kind)
    return action


def message_shown(text, column, row, kind):
    """The message's characters in the text screen's light grey on black, in the kind's
    colours, and the cursor shown where the next character would go."""
    colours = {"truecolor": (("direct", (170, 170, 170)), ("direct", (0, 0, 0))),
               "256": (("256", 248), ("256", 16)), "16": (("16", 7), ("16", 0)), "ascii": (None, None)}[kind]

    def action(pane):
        seen = {}

        def readable():
            seen["text"] = pane.capture()
            seen["cursor"] = pane.cursor()
            for line in cells_of(seen["text"]):
                characters = "".join(cell[0] for cell in line)
                at = characters.find(text)
                if at >= 0:
                    cells = line[at:at + len(text)]
                    return all((cell[1], cell[2]) == colours for cell in cells) and \
                        seen["cursor"] == (column, row, True)
            return None
        try:
            wait_for("'%s' readable with the cursor after it" % text, readable, seconds=10)
        except Failure as failure:
            raise Failure("%s; cursor %s; the pane:\n%r" % (failure, seen.get("cursor"),
                                                               seen.get("text", "")[-2000:]))
    return action


def cursor_hidden(pane):
    wait_for("the cursor hidden over a picture", lambda: not pane.cursor()[2])


def text_shown(text):
    return lambda pane: wait_for("'%s' in the pane" % text, lambda: text in pane.capture(colours=False),
                                 seconds=10)


def resized(columns, rows, ordinal, kind="truecolor"):
    def action(pane):
        pane.tmux("resize-window", "-x", str(columns), "-y", str(rows))
        snapshot_shown(ordinal, columns, rows, kind)(pane)
    return action


def keys(*names):
    return lambda pane: pane.send(*names)


def signal_to_program(number):
    return lambda pane: os.kill(pane.pid(), number)


def case_of(files, size, steps, expected_keys, expected_waits, expected_status=0, kind="truecolor"):
    """steps: (key wait, actions); the actions run once the program waits there."""
    def case(folder):
        pane = Pane(folder, files, *size, terminal=kind)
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
            # tmux takes an application program command for the pane's title: the query must
            # have left it as tmux made it, the host's name.
            title = pane.tmux("display-message", "-p", "#{pane_title}").stdout.strip()
            check(title == socket.gethostname(), "the pane's title is now %r" % title)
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


def prompt_after_message(folder):
    """No arguments: the message on the text screen, and once its key is typed, on the
    terminal given back, with the line break after it that the shell's prompt needs."""
    pane = Pane(folder, [], 80, 24, errors_in_pane=True)
    try:
        wait_for("key wait 1", lambda: has_wait(pane.trace, 1))
        pane.send("x")
        check(pane.wait_status() == 1, "exit status %s" % pane.status())
        seen = {}

        def prompted():
            seen["text"] = pane.capture(colours=False)
            return "PROMPT" in seen["text"] or None
        try:
            wait_for("the prompt", prompted)
        except Failure as failure:
            raise Failure("%s; the pane:\n%s" % (failure, seen.get("text", "")))
        lines = [line for line in seen["text"].split("\n") if line.strip()]
        check(lines[-2:] == ["No GIF files specified", "PROMPT"],
              "the message and the prompt: %r" % lines[-3:])
    finally:
        pane.close()


def libchafa_missing(folder):
    """A libchafa that cannot be loaded: one line saying so, and the run goes on without the
    terminal display, the terminal left as it was."""
    libraries = os.path.join(folder, "libraries")
    os.makedirs(libraries)
    open(os.path.join(libraries, "libchafa.so.0"), "wb").close()
    pane = Pane(folder, ["vga320.gif"], 80, 24,
                extra={"LD_LIBRARY_PATH": libraries, "GIFVIEW_KEYS": "esc"})
    try:
        status = pane.wait_status()
        errors = read_text(os.path.join(folder, "stderr"))
        check(status == 0, "exit status %s; it wrote:\n%s" % (status, errors))
        check(errors.count("\n") == 1 and
              "GIFVIEW_DISPLAY: cannot open the terminal: cannot load libchafa.so.0: " in errors,
              "expected one line on libchafa, it wrote:\n" + errors)
        before = read_text(os.path.join(folder, "stty-before"))
        after = wait_for("the settings afterwards", lambda: read_text(os.path.join(folder, "stty-after")))
        check(before == after, "the terminal's settings changed:\n%s\n%s" % (before, after))
    finally:
        pane.close()


def main():
    skip_unless("tmux", "convert", "stty")
    cases = [
        ("pictures in half blocks, a resize redrawn; a cursor key goes on, Escape ends the run",
         case_of(["vga320.gif", "tiles.gif", "vga320.gif"], (80, 24),
                 [(1, [snapshot_shown(1, 80, 24), cursor_hidden, resized(64, 20, 1), keys("Right")]),
                  (2, [snapshot_shown(2, 64, 20), keys("Escape")])],
                 [0, 77, 27], 2)),
        ("characters, Enter, Backspace and function keys; the message as text",
         case_of(["tiles.gif", "missing.gif", "ega640.gif", "vga320.gif", "tiles.gif"], (100, 30),
                 [(1, [snapshot_shown(1, 100, 30), keys("B")]),
                  (2, [text_shown("Cannot open file "), message_shown("Cannot open file ", 10, 3, "truecolor"),
                       keys("Escape")]),
                  (3, [snapshot_shown(3, 100, 30), cursor_hidden, keys("Enter")]),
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
        ("a libchafa that cannot be loaded: one line, and the run goes on", libchafa_missing),
        ("no arguments: the prompt after the message starts a line of its own", prompt_after_message),
    ]
    cases.append(("no GIFVIEW_TERMINAL: tmux is found to take 24-bit colour and no images",
                  case_of(["vga320.gif", "tiles.gif"], (80, 24),
                          [(1, [snapshot_shown(1, 80, 24), keys("Escape")])], [27], 1, kind=None)))
    # Each kind GIFVIEW_TERMINAL names for characters: pictures, a resize, the message.
    for kind in ("256", "16", "ascii"):
        cases.append(("%s: pictures and a message in its colours, a resize redrawn" % kind,
                      case_of(["vga320.gif", "missing.gif", "ega640.gif"], (80, 24),
                              [(1, [snapshot_shown(1, 80, 24, kind), resized(90, 30, 1, kind), keys("x")]),
                               (2, [message_shown("Cannot open file ", 5, 3, kind), keys("y")]),
                               (3, [snapshot_shown(3, 90, 30, kind), keys("Escape")])],
                              [120, 121, 27], 3, kind=kind)))
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
