#!/usr/bin/env python3
"""The terminal display's sixel and kitty images, on a pseudo-terminal of the test's own that
records everything the program writes and plays the terminal's part in the query: the last
image before a key wait, decoded back (sixels by libsixel, kitty's zlib RGB here), is the
snapshot averaged to its size, placed at 4:3 in the middle of the cells the terminal reports;
the images are cleared at the end; a terminal that answers the query gets images, one that
does not answer gets half blocks without a long wait.

    terminal_image_tests.py GIFVIEW SAMPLES_DIR
"""
import base64
import fcntl
import os
import pty
import re
import signal
import struct
import subprocess
import sys
import termios
import threading
import time
import zlib

from display_helpers import (Failure, check, differing, fit_four_by_three, has_wait, picture, read_text, run_cases,
                             skip_unless, trace_lines, wait_for)

gifview, samples = sys.argv[1:3]
DEVICE_ATTRIBUTES = b"\x1b[c"
CELL_SIZE = b"\x1b[16t"
KITTY_QUERY = re.compile(rb"\x1b_Gi=31,[^;]*a=q[^;]*;AAAA\x1b\\")
SIXEL = re.compile(rb"\x1b\[(\d+);(\d+)H\x1bP[^q]*q(.*?)\x1b\\", re.S)
KITTY_START = re.compile(rb"\x1b\[(\d+);(\d+)H\x1b_Ga=T,([^;\x1b]*)\x1b\\")
KITTY_CHUNK = re.compile(rb"\x1b_Gm=(\d)(?:;([A-Za-z0-9+/=]*))?\x1b\\")
KITTY_DELETE = b"\x1b_Ga=d,d=A\x1b\\"
LEAVE = b"\x1b[?1049l"


class FakeTerminal:
    """The program on a pseudo-terminal of columns x rows cells of cell pixels (0: none told),
    answering the query as `answers` says: a dict from query to reply, or None for silence."""

    def __init__(self, folder, files, columns, rows, cell, environment, answers=None, reading=True):
        self.folder = folder
        self.trace = os.path.join(folder, "trace.txt")
        self.snapshots = os.path.join(folder, "snapshots")
        os.makedirs(self.snapshots)
        self.output = bytearray()
        self.answered = set()
        self.answers = answers or {}
        self.lock = threading.Lock()
        self.reading = threading.Event()
        if reading:
            self.reading.set()
        self.master, slave = pty.openpty()
        width, height = cell
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, columns * width, rows * height))
        env = {k: v for k, v in os.environ.items() if not k.startswith("GIFVIEW_")}
        for name in ("COLORTERM", "TERM_PROGRAM", "TMUX", "KITTY_WINDOW_ID"):
            env.pop(name, None)
        env.update({"TERM": "xterm-256color", "GIFVIEW_DISPLAY": "terminal", "GIFVIEW_TRACE": self.trace,
                    "GIFVIEW_SNAPSHOTS": self.snapshots, "ASAN_OPTIONS": "detect_leaks=0"})
        env.update(environment)
        self.started = time.monotonic()
        self.stderr = open(os.path.join(folder, "stderr.txt"), "w")
        self.process = subprocess.Popen([gifview] + [os.path.join(samples, f) for f in files], stdin=slave,
                                        stdout=slave, stderr=self.stderr, env=env, start_new_session=True)
        os.close(slave)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        while True:
            self.reading.wait()
            try:
                got = os.read(self.master, 65536)
            except OSError:
                return
            if not got:
                return
            with self.lock:
                self.output += got
                self.answer()

    def answer(self):
        for query, reply in self.answers.items():
            found = re.search(query, bytes(self.output)) if isinstance(query, re.Pattern) else \
                bytes(self.output).find(query) >= 0
            if found and query not in self.answered:
                self.answered.add(query)
                if reply is not None:
                    os.write(self.master, reply)

    def written(self):
        with self.lock:
            return bytes(self.output)

    def resize(self, columns, rows, cell):
        width, height = cell
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, columns * width,
                                                                    rows * height))
        # The program has no controlling terminal here, so the kernel's signal is sent by hand.
        os.kill(self.process.pid, signal.SIGWINCH)

    def press(self, keys):
        os.write(self.master, keys)

    def wait_exit(self):
        try:
            status = self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")
        self.reader.join(timeout=5)
        return status

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr.close()
        os.close(self.master)


def sixel_image(data, folder):
    """The last sixel image in the output: its cell and its pixels, decoded by libsixel."""
    images = list(SIXEL.finditer(data))
    check(images, "no sixel image was written; the output ends %r" % data[-300:])
    last = images[-1]
    path = os.path.join(folder, "image.six")
    with open(path, "wb") as f:
        f.write(last.group(0)[last.group(0).index(b"\x1bP"):])
    png = os.path.join(folder, "image.png")
    with open(path, "rb") as source, open(png, "wb") as target:
        subprocess.run(["sixel2png"], stdin=source, stdout=target, check=True, timeout=30)
    return int(last.group(2)) - 1, int(last.group(1)) - 1, picture(png), last.end()


def kitty_image(data, folder):
    """The last kitty image: its cell, its cells across and down, and its pixels (RGB, sent
    compressed with zlib, which the protocol takes, to cost a terminal far fewer bytes)."""
    starts = list(KITTY_START.finditer(data))
    check(starts, "no kitty image was written; the output ends %r" % data[-300:])
    start = starts[-1]
    keys = dict(item.split(b"=") for item in start.group(3).split(b","))
    check(keys.get(b"f") == b"24" and keys.get(b"o") == b"z", "the image is not zlib's RGB: %r" % start.group(0))
    packed, at = b"", start.end()
    while True:
        chunk = KITTY_CHUNK.match(data, at)
        check(chunk is not None, "the image's chunks break off: %r" % data[at:at + 80])
        # Each chunk is whole base64 of its own, as a terminal decodes it.
        packed += base64.b64decode(chunk.group(2) or b"")
        at = chunk.end()
        if chunk.group(1) == b"0":
            break
    rgb = zlib.decompress(packed)
    width, height = int(keys[b"s"]), int(keys[b"v"])
    check(len(rgb) == width * height * 3, "%d bytes for %dx%d pixels" % (len(rgb), width, height))
    path = os.path.join(folder, "image.rgb")
    with open(path, "wb") as f:
        f.write(rgb)
    pixels = picture("-size", "%dx%d" % (width, height), "-depth", "8", "rgb:" + path)
    cells = (int(keys[b"c"]), int(keys[b"r"]))
    return int(start.group(2)) - 1, int(start.group(1)) - 1, cells, pixels, at


def averaged(snapshot, width, height):
    return picture(snapshot, "-filter", "Box", "-resize", "%dx%d!" % (width, height))


def first_wait(terminal):
    wait_for("the first key wait", lambda: has_wait(terminal.trace, 1))
    snapshot = os.path.join(terminal.snapshots, "0001.png")
    wait_for("the snapshot", lambda: os.path.exists(snapshot))
    # The picture shown at the key wait is written after the snapshot.
    time.sleep(0.5)
    return snapshot


def ended_clean(terminal, after):
    """Escape ends the run with status 0; no image is left behind, nothing drawn after."""
    terminal.press(b"\x1b")
    status = terminal.wait_exit()
    check(status == 0, "exit status %s" % status)
    data = terminal.written()
    end = data.rfind(LEAVE)
    check(end > after, "the alternate screen was not left after the image")
    return data[after:end]


def sixel_matches(terminal, snapshot, folder, columns, rows, cell):
    """The last sixel image: placed at 4:3 in the cells above the last row, from the cell of
    its corner, of the snapshot's colours. Where it ends in the output."""
    column, row, image, after = sixel_image(terminal.written(), folder)
    width, height = cell
    left, top, w, h = fit_four_by_three(columns * width, (rows - 1) * height)
    # A sixel image is drawn six pixel rows at a time: libchafa leaves out a last part band.
    check((image.width, image.height) == (w, h - h % 6),
          "a %dx%d image, expected %dx%d" % (image.width, image.height, w, h - h % 6))
    check((column, row) == ((left + width // 2) // width, (top + height // 2) // height),
          "image at cell %d,%d" % (column, row))
    expected = picture(snapshot, "-filter", "Box", "-resize", "%dx%d!" % (w, h), "-crop",
                       "%dx%d+0+0" % (image.width, image.height))
    share = differing(image, expected, 48)
    check(share < 0.02, "%.1f%% of the pixels differ from the snapshot" % (share * 100))
    return after


def sixel_case(columns, rows, cell, environment, answers=None, told_cell=None, resized=None):
    """The picture as sixels, the screen cleared at the end; drawn again for a new size."""
    def case(folder):
        terminal = FakeTerminal(folder, ["vga320.gif", "tiles.gif"], columns, rows, cell, environment, answers)
        try:
            snapshot = first_wait(terminal)
            after = sixel_matches(terminal, snapshot, folder, columns, rows, told_cell or cell)
            if resized:
                terminal.resize(*resized)
                wait_for("a sixel image after the resize", lambda: SIXEL.search(terminal.written(), after))
                time.sleep(0.5)
                after = sixel_matches(terminal, snapshot, folder, *resized)
            rest = ended_clean(terminal, after)
            check(b"\x1b[2J" in rest, "the screen was not cleared at the end: %r" % rest[-200:])
        finally:
            terminal.close()
    return case


def kitty_case(columns, rows, cell, environment, answers=None):
    """The picture as a kitty image over whole cells at 4:3, its pixels the snapshot's
    averaged to the cells' pixels; deleted at the end."""
    def case(folder):
        terminal = FakeTerminal(folder, ["vga320.gif", "tiles.gif"], columns, rows, cell, environment, answers)
        try:
            snapshot = first_wait(terminal)
            column, row, cells, image, after = kitty_image(terminal.written(), folder)
            width, height = cell
            left, top, w, h = fit_four_by_three(columns, rows - 1, height / width)
            check((column, row) == (left, top) and cells == (w, h),
                  "image at cell %d,%d over %s cells, expected %d,%d over %dx%d" % (column, row, cells, left, top,
                                                                                    w, h))
            check((image.width, image.height) == (w * width, h * height), "a %dx%d image" % (image.width,
                                                                                         image.height))
            share = differing(image, averaged(snapshot, image.width, image.height), 48)
            check(share < 0.02, "%.1f%% of the pixels differ from the snapshot" % (share * 100))
            rest = ended_clean(terminal, after)
            check(KITTY_DELETE in rest, "the kitty images were not deleted at the end: %r" % rest[-200:])
        finally:
            terminal.close()
    return case


def busy_case(folder):
    """A terminal that takes nothing for a while, as a busy remote link: the picture is
    decoded all the same, and once the terminal reads again, the finished picture comes."""
    terminal = FakeTerminal(folder, ["vga320.gif", "tiles.gif"], 40, 13, (8, 16), {"GIFVIEW_TERMINAL": "sixel"},
                            reading=False)
    try:
        wait_for("the key wait while the terminal reads nothing", lambda: has_wait(terminal.trace, 1), seconds=10)
        snapshot = os.path.join(terminal.snapshots, "0001.png")
        wait_for("the snapshot", lambda: os.path.exists(snapshot))
        terminal.reading.set()
        wait_for("the picture once the terminal reads", lambda: len(SIXEL.findall(terminal.written())) >= 1)
        time.sleep(1)
        after = sixel_matches(terminal, snapshot, folder, 40, 13, (8, 16))
        ended_clean(terminal, after)
    finally:
        terminal.reading.set()
        terminal.close()


def silent_case(folder):
    """A terminal that answers nothing: half blocks after a short wait, and keys still work."""
    terminal = FakeTerminal(folder, ["vga320.gif", "tiles.gif"], 80, 24, (8, 16), {}, {DEVICE_ATTRIBUTES: None})
    try:
        wait_for("the query", lambda: DEVICE_ATTRIBUTES in terminal.written())
        wait_for("a picture in half blocks", lambda: "\u2580".encode() in terminal.written(), seconds=3)
        check(b"\x1bP" not in terminal.written() and b"\x1b_Ga=T" not in terminal.written(),
              "an image went to a terminal that said nothing")
        first_wait(terminal)
        terminal.press(b"\x1b")
        check(terminal.wait_exit() == 0, "exit status not 0")
    finally:
        terminal.close()


def main():
    skip_unless("convert", "sixel2png")
    sixel_reply = b"\x1b[?62;4;22c"
    kitty_reply = b"\x1b_Gi=31;OK\x1b\\"
    cases = [
        ("sixel forced: a small screen", sixel_case(40, 13, (8, 16), {"GIFVIEW_TERMINAL": "sixel"})),
        ("sixel forced: cells of 10x20 pixels, then a resize",
         sixel_case(64, 20, (10, 20), {"GIFVIEW_TERMINAL": "sixel"}, resized=(50, 30, (9, 18)))),
        ("sixel found: the terminal lists sixels in its device attributes",
         sixel_case(40, 13, (8, 16), {}, {DEVICE_ATTRIBUTES: sixel_reply})),
        ("sixel forced: the cell size asked for when the window size has no pixels",
         sixel_case(40, 13, (0, 0), {"GIFVIEW_TERMINAL": "sixel"},
                    {CELL_SIZE: b"\x1b[6;20;10t", DEVICE_ATTRIBUTES: b"\x1b[?62c"}, told_cell=(10, 20))),
        ("kitty forced", kitty_case(40, 13, (8, 16), {"GIFVIEW_TERMINAL": "kitty"})),
        ("kitty found: the terminal takes the graphics query",
         kitty_case(50, 16, (8, 16), {}, {KITTY_QUERY: kitty_reply, DEVICE_ATTRIBUTES: sixel_reply})),
        ("a terminal that answers nothing gets half blocks", silent_case),
        ("a terminal that takes nothing for a while holds up no decoding", busy_case),
    ]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
