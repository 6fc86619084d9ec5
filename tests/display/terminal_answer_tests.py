#!/usr/bin/env python3
"""What a terminal says back, as hostile or slow terminals say it, on the pseudo-terminal of
the image tests: a late answer to the query in pieces, control strings at a key wait, a kitty
answer never ended, cell sizes no terminal has. None of it is a key: the run waits for keys
typed, which then count as typed; pictures take no more memory than a real terminal's would.

    terminal_answer_tests.py GIFVIEW SAMPLES_DIR
"""
import os
import resource
import sys
import threading
import time

from display_helpers import Failure, check, has_wait, keys_in, run_cases, skip_unless, trace_lines, wait_for
from terminal_image_tests import CELL_SIZE, DEVICE_ATTRIBUTES, KITTY_START, FakeTerminal

FILES = ["vga320.gif", "tiles.gif", "vga320.gif"]


class SlowTerminal(FakeTerminal):
    """Answers each query with pieces, each written after its own delay in seconds."""

    def answer(self):
        for query, pieces in self.answers.items():
            if query not in self.answered and bytes(self.output).find(query) >= 0:
                self.answered.add(query)
                threading.Thread(target=self.write_pieces, args=(pieces,), daemon=True).start()

    def write_pieces(self, pieces):
        for delay, piece in pieces:
            time.sleep(delay)
            os.write(self.master, piece)


def still_waiting(terminal, ordinal, seconds=1.0):
    """The program stays at key wait `ordinal`: nothing it was sent was taken for a key."""
    time.sleep(seconds)
    trace = trace_lines(terminal.trace)
    check(terminal.process.poll() is None, "the run ended by itself; keys %s" % keys_in(trace))
    check(keys_in(trace) == [] and not has_wait(terminal.trace, ordinal + 1),
          "keys %s were read where none was typed" % keys_in(trace))


def typed_keys_count(terminal, keys, expected):
    """Keys typed now answer the waits as typed, and the run ends with status 0."""
    for ordinal, key in enumerate(keys, 1):
        wait_for("key wait %d" % ordinal, lambda: has_wait(terminal.trace, ordinal))
        terminal.press(key)
    status = terminal.wait_exit()
    check(status == 0, "exit status %s" % status)
    check(keys_in(trace_lines(terminal.trace)) == expected, "keys %s, expected %s" % (
        keys_in(trace_lines(terminal.trace)), expected))


def late_answer(folder):
    """The device attributes after the program's wait for them, in pieces 100 ms apart, the
    first of them a lone ESC."""
    terminal = SlowTerminal(folder, FILES, 80, 24, (8, 16), {},
                            {DEVICE_ATTRIBUTES: [(0.35, b"\x1b"), (0.1, b"[?62;"), (0.1, b"4c")]})
    try:
        wait_for("key wait 1", lambda: has_wait(terminal.trace, 1))
        still_waiting(terminal, 1)
        typed_keys_count(terminal, [b"x", b"\x1b"], [120, 27])
    finally:
        terminal.close()


def strings_at_a_key_wait(folder):
    """An OSC and a DCS string come at a key wait (a colour report, a status report), the
    first cut after its ESC within the pause."""
    terminal = SlowTerminal(folder, FILES, 80, 24, (8, 16), {"GIFVIEW_TERMINAL": "truecolor"}, {})
    try:
        wait_for("key wait 1", lambda: has_wait(terminal.trace, 1))
        terminal.press(b"\x1b]11;rgb:0000/0000/0000\x1b")
        time.sleep(0.01)
        terminal.press(b"\\\x1bP1$r0m\x1b\\\x1b]10;rgb:ffff/ffff/ffff\x07")
        still_waiting(terminal, 1)
        typed_keys_count(terminal, [b"y", b"\x1b"], [121, 27])
    finally:
        terminal.close()


def kitty_answer_never_ended(folder):
    """The kitty graphics answer without its terminator: no Escape; the picture is shown and
    the run waits. Escape typed ends the string and the run."""
    terminal = SlowTerminal(folder, FILES, 80, 24, (8, 16), {},
                            {b"a=q": [(0, b"\x1b_Gi=31;OK")], DEVICE_ATTRIBUTES: [(0.05, b"\x1b[?62c")]})
    try:
        wait_for("key wait 1", lambda: has_wait(terminal.trace, 1))
        still_waiting(terminal, 1)
        typed_keys_count(terminal, [b"\x1b"], [27])
    finally:
        terminal.close()


def cell_size_ignored(told):
    """A cell size told that no terminal has: ignored, the image made for cells of 8x16 as
    when none is told, in the memory that takes."""
    def case(folder):
        height, width = told
        terminal = SlowTerminal(folder, FILES, 80, 24, (0, 0), {"GIFVIEW_TERMINAL": "kitty"},
                                {CELL_SIZE: [(0, b"\x1b[6;%d;%dt" % (height, width))],
                                 DEVICE_ATTRIBUTES: [(0.01, b"\x1b[?62c")]})
        try:
            wait_for("key wait 1", lambda: has_wait(terminal.trace, 1), seconds=30)
            wait_for("a kitty image", lambda: KITTY_START.search(terminal.written()))
            keys = dict(item.split(b"=") for item in KITTY_START.findall(terminal.written())[-1][2].split(b","))
            cells, pixels = (int(keys[b"c"]), int(keys[b"r"])), (int(keys[b"s"]), int(keys[b"v"]))
            check(pixels == (cells[0] * 8, cells[1] * 16), "a %dx%d image over %s cells" % (pixels + (cells,)))
            typed_keys_count(terminal, [b"\x1b"], [27])
            # The largest child so far: this program, or one of the cases before, all small.
            most = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
            check(most < 400, "the program took %d MB" % most)
        finally:
            terminal.close()
    return case


def main():
    skip_unless("convert")
    cases = [
        ("a late answer to the query, in pieces, is no key", late_answer),
        ("OSC and DCS strings at a key wait are no keys", strings_at_a_key_wait),
        ("a kitty answer never ended is no Escape", kitty_answer_never_ended),
        ("a cell of 99,999 pixels is ignored", cell_size_ignored((99999, 99999))),
        ("a cell of 100x200 pixels in 80x24 cells, wider than any screen, is ignored",
         cell_size_ignored((200, 100))),
    ]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
