#!/usr/bin/env python3
"""The window display under Xvfb: the window shows each picture as the snapshot of the same
key wait has it, keys from the window answer the key waits, Escape and closing the window
end the run with status 0.

    window_tests.py GIFVIEW SAMPLES_DIR SEND_CLOSE
"""
import os
import shutil
import subprocess
import sys
import time

from display_helpers import (SKIP, Failure, Run, check, differing, fit_four_by_three, has_wait,
                             keys_in, picture, run_cases, skip_unless, trace_lines, wait_for,
                             waits_in)
from xvfb import start_xvfb, stop_xvfb, xvfb_messages

gifview, samples, send_close = sys.argv[1:4]
xvfb = None  # the test's X server, once started


def x(*command, timeout=15):
    return subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout, text=True)


def window_of(run):
    def found():
        check(run.process.poll() is None, "the program ended before its window came")
        ids = x("xdotool", "search", "--onlyvisible", "--name", "^gifview$").stdout.split()
        return ids[0] if ids else None
    try:
        return wait_for("the window", found)
    except Failure as failure:
        # What the X server holds, to tell a window that never came from one that is elsewhere.
        search = x("xdotool", "search", "--name", ".")
        raise Failure("%s (xdotool: status %d, %d windows, %s; Xvfb: %s)%s" % (
            failure, search.returncode, len(search.stdout.split()), search.stderr.strip() or "no error",
            xvfb_messages(xvfb) or "nothing", program_stacks(run)))


def program_stacks(run):
    """Where the program's main thread is, when gdb is there to tell."""
    if shutil.which("gdb") is None or run.process.poll() is not None:
        return ""
    where = subprocess.run(["gdb", "-p", str(run.process.pid), "-batch", "-ex", "bt 40"],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
    frames = [line[:200] for line in where.stdout.splitlines() if line.startswith("#")]
    return "\n  the program's main thread:\n    " + "\n    ".join(frames)


def screenshot(window, folder):
    path = os.path.join(folder, "window.png")
    check(x("import", "-window", window, path).returncode == 0, "no screenshot of the window")
    return path


def window_matches_snapshot(window, snapshot, folder):
    """The window's picture area, sampled back to the mode's size, against the snapshot; the
    borders around it black."""
    expected = picture(snapshot)
    def matches():
        shot = screenshot(window, folder)
        whole = picture(shot)
        left, top, width, height = fit_four_by_three(whole.width, whole.height)
        for bx, by in ((0, 0), (whole.width - 1, whole.height - 1)):
            if (left > 0 or top > 0) and whole.at(bx, by) != (0, 0, 0):
                return None
        area = picture(shot, "-crop", "%dx%d+%d+%d" % (width, height, left, top), "+repage",
                       "-sample", "%dx%d!" % (expected.width, expected.height))
        share = differing(area, expected)
        return share <= 0.03 or None
    wait_for("the window to show " + os.path.basename(snapshot), matches, seconds=10)


def press(window, key):
    x("xdotool", "windowfocus", "--sync", window)
    x("xdotool", "key", "--clearmodifiers", key)


def start(folder, files):
    return Run(gifview, [os.path.join(samples, f) if f.endswith(".gif") and not f.startswith("missing")
                         else os.path.join(folder, f) for f in files],
               {"GIFVIEW_DISPLAY": "window", "GIFVIEW_WINDOWED": "1"}, folder)


# Each step: the key wait it happens at, whether that wait shows a picture, the action.
def steps_case(files, steps, expected_keys, expected_waits):
    def case(folder):
        run = start(folder, files)
        try:
            window = window_of(run)
            for ordinal, shows_picture, action in steps:
                wait_for("key wait %d" % ordinal, lambda: has_wait(run.trace, ordinal))
                if shows_picture:
                    wait_for("snapshot %d" % ordinal, lambda: os.path.exists(run.snapshot(ordinal)))
                    time.sleep(0.1)
                    window_matches_snapshot(window, run.snapshot(ordinal), folder)
                action(window, run, folder)
            status = run.wait_exit()
            trace = trace_lines(run.trace)
            check(status == 0, "exit status %s" % status)
            check(keys_in(trace) == expected_keys, "keys %s, expected %s" % (keys_in(trace), expected_keys))
            check(len(waits_in(trace)) == expected_waits, "key waits: %s" % waits_in(trace))
            check(trace[-1] == "setmode 03", "the start-up mode was not set again last: " + trace[-1])
        finally:
            run.stop()
    return case


def no_desktop_answers(folder):
    """A desktop named but not there: SDL would fall back to a driver that shows nothing, and
    the key waits would wait for keys that cannot come. The window is refused instead."""
    run = Run(gifview, [os.path.join(samples, "vga320.gif")],
              {"GIFVIEW_DISPLAY": "window", "DISPLAY": ":4093"}, folder)  # no X server there
    try:
        status = run.wait_exit()
        with open(run.stderr_path) as errors:
            message = errors.read()
        check(status == 2, "exit status %s" % status)
        check("GIFVIEW_DISPLAY: 'window' is not available here: SDL cannot reach a display" in message,
              "error output: " + message)
    finally:
        run.stop()


def key(name):
    return lambda window, run, folder: press(window, name)


def resize_then_look(width, height, key_name):
    def action(window, run, folder):
        x("xdotool", "windowsize", "--sync", window, str(width), str(height))
        ordinal = len(waits_in(trace_lines(run.trace)))
        window_matches_snapshot(window, run.snapshot(ordinal), folder)
        press(window, key_name)
    return action


def text_screen_shown(key_name):
    """The message on the text screen: light grey dots at the top left, black below."""
    def action(window, run, folder):
        def shown():
            whole = picture(screenshot(window, folder))
            top = [whole.at(xx, yy) for yy in range(0, whole.height // 25) for xx in range(whole.width // 3)]
            below = [whole.at(xx, yy) for yy in range(whole.height // 2, whole.height, 7)
                     for xx in range(0, whole.width, 7)]
            return (0xAA, 0xAA, 0xAA) in top and all(p == (0, 0, 0) for p in below)
        wait_for("the message on the text screen", shown, seconds=10)
        press(window, key_name)
    return action


def close_window(window, run, folder):
    check(x(send_close, window).returncode == 0, "send_close failed")


def main():
    skip_unless("Xvfb", "xdotool", "import", "convert")
    started = start_xvfb("1024x768x24")
    if started is None:
        print("skipped: Xvfb did not start")
        return SKIP
    server, display = started
    global xvfb
    xvfb = server
    os.environ["DISPLAY"] = display
    os.environ.pop("WAYLAND_DISPLAY", None)
    os.environ.pop("SDL_VIDEODRIVER", None)  # the X server's own driver, x11
    try:
        cases = [
            ("each picture shown; a cursor key goes on, Escape ends the run",
             steps_case(["vga320.gif", "tiles.gif", "vga320.gif"],
                        [(1, True, key("Right")), (2, True, key("Escape"))], [0, 77, 27], 2)),
            ("characters as typed, function keys as scan codes; borders on a wide window",
             steps_case(["tiles.gif", "ega640.gif", "vga320.gif"],
                        [(1, True, key("a")), (2, True, resize_then_look(900, 500, "shift+b")),
                         (3, True, key("F1"))], [97, 66, 0, 59], 3)),
            ("a message on the text screen; closing the window ends the run after the next picture",
             steps_case(["missing.gif", "vga320.gif", "tiles.gif"],
                        [(1, False, text_screen_shown("Tab")), (2, True, close_window)], [9, 27], 2)),
            ("closing the window at a message: Escape passes it, the next picture ends the run",
             steps_case(["missing.gif", "vga320.gif", "tiles.gif"],
                        [(1, False, close_window)], [27, 27], 2)),
            ("no window when the desktop named does not answer", no_desktop_answers),
        ]
        return run_cases(cases)
    finally:
        stop_xvfb(server)


if __name__ == "__main__":
    sys.exit(main())
