#!/usr/bin/env python3
"""The window display under Xvfb, on a bare X server and under a window manager (openbox): the
program makes one window, full screen it covers the whole screen, the window shows each
picture as the snapshot of the same key wait has it, keys from the window answer the key
waits, Escape and closing the window end the run with status 0.

    window_tests.py GIFVIEW SAMPLES_DIR SEND_CLOSE
"""
import os
import shutil
import subprocess
import sys
import time

from display_helpers import (SKIP, Failure, Run, check, differing, fit_four_by_three, has_wait,
                             keys_in, picture, read_text, run_cases, skip_unless, trace_lines, wait_for,
                             waits_in)
from xvfb import start_xvfb, stop_xvfb, xvfb_messages

gifview, samples, send_close = sys.argv[1:4]
xvfb = None  # the X server of the cases running, once started


def x(*command, timeout=15):
    return subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout, text=True)


def window_of(run):
    """The program's window, found by its process: there must be exactly one."""
    def found():
        check(run.process.poll() is None, "the program ended before its window came")
        ids = x("xdotool", "search", "--onlyvisible", "--pid", str(run.process.pid)).stdout.split()
        check(len(ids) <= 1, "the program shows %d windows: %s" % (len(ids), " ".join(ids)))
        return ids[0] if ids else None
    try:
        return wait_for("the window", found)
    except Failure as failure:
        # What the X server holds, to tell a window that never came from one that is elsewhere.
        search = x("xdotool", "search", "--name", ".")
        raise Failure("%s (xdotool: status %d, %d windows, %s; Xvfb: %s)%s" % (
            failure, search.returncode, len(search.stdout.split()), search.stderr.strip() or "no error",
            xvfb_messages(xvfb) or "nothing", program_stacks(run)))


def same_window_still(run, window):
    """The window found first is the one the program still shows: it was never replaced."""
    ids = x("xdotool", "search", "--onlyvisible", "--pid", str(run.process.pid)).stdout.split()
    check(ids == [window], "the program's windows were %s, now %s" % (window, " ".join(ids) or "none"))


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


def start(folder, files, windowed):
    return Run(gifview, [os.path.join(samples, f) if f.endswith(".gif") and not f.startswith("missing")
                         else os.path.join(folder, f) for f in files],
               {"GIFVIEW_DISPLAY": "window", "GIFVIEW_WINDOWED": "1" if windowed else "0"}, folder)


def covers_screen(window, screen):
    """Full screen: the window lies over the whole screen, whether a window manager placed it
    or the program did."""
    def covers():
        info = x("xwininfo", "-id", window)
        fields = dict(line.strip().split(":", 1) for line in info.stdout.splitlines() if ":" in line)
        got = tuple(fields.get(name, "?").strip() for name in
                    ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        covers.got = got + (info.stderr.strip(),)
        return got == ("0", "0", str(screen[0]), str(screen[1]))
    try:
        wait_for("the window to cover the screen", covers, seconds=10)
    except Failure:
        raise Failure("the full-screen window is at %s,%s, %sx%s (%s) on a %dx%d screen" % (
            covers.got + screen))


# Each step: the key wait it happens at, whether that wait shows a picture, the action.
# `screen` is the screen's size for a full-screen window, None for an ordinary one.
def steps_case(files, steps, expected_keys, expected_waits, screen=None):
    def case(folder):
        run = start(folder, files, windowed=screen is None)
        try:
            window = window_of(run)
            if screen is not None:
                covers_screen(window, screen)
            for ordinal, shows_picture, action in steps:
                wait_for("key wait %d" % ordinal, lambda: has_wait(run.trace, ordinal))
                if shows_picture:
                    wait_for("snapshot %d" % ordinal, lambda: os.path.exists(run.snapshot(ordinal)))
                    time.sleep(0.1)
                    window_matches_snapshot(window, run.snapshot(ordinal), folder)
                if run.process.poll() is None:
                    same_window_still(run, window)
                action(window, run, folder)
            status = run.wait_exit()
            trace = trace_lines(run.trace)
            check(status == 0, "exit status %s" % status)
            check(read_text(run.stderr_path) == expected_errors(folder, files),
                  "error output: %r" % read_text(run.stderr_path))
            check(keys_in(trace) == expected_keys, "keys %s, expected %s" % (keys_in(trace), expected_keys))
            check(len(waits_in(trace)) == expected_waits, "key waits: %s" % waits_in(trace))
            check(trace[-1] == "setmode 03", "the start-up mode was not set again last: " + trace[-1])
        finally:
            run.stop()
    return case


def no_desktop_answers(folder):
    """A desktop named but not there: SDL would fall back to a driver that shows nothing, and
    the key waits would wait for keys that cannot come. The window is refused instead."""
    # The leak checker on, where the build has one: what SDL's libraries keep must not change
    # the status. No Wayland desktop either, whose library would print a line of its own.
    environment = {"GIFVIEW_DISPLAY": "window", "DISPLAY": ":4093",  # no X server there
                   "ASAN_OPTIONS": "detect_leaks=1"}
    run = Run(gifview, [os.path.join(samples, "vga320.gif")], environment, folder,
              without=("WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"))
    try:
        status = run.wait_exit()
        with open(run.stderr_path) as errors:
            message = errors.read()
        check(status == 2, "exit status %s" % status)
        check(message.startswith("gifview: GIFVIEW_DISPLAY: 'window' is not available here: SDL cannot "
                                 "reach a display") and message.count("\n") == 1, "error output: " + message)
    finally:
        run.stop()


def expected_errors(folder, files):
    """The program's own lines only: nothing from SDL or the libraries under it."""
    return "".join("Cannot open file %s\n" % os.path.join(folder, f) for f in files if f.startswith("missing"))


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


def start_window_manager():
    """openbox on the X server of DISPLAY, once it has taken the screen; None without it."""
    if shutil.which("openbox") is None:
        return None
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    def managing():
        check(manager.poll() is None, "openbox ended at its start")
        return "window id #" in x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout
    wait_for("openbox to take the screen", managing)
    return manager


def stop_window_manager(manager):
    if manager is not None:
        manager.terminate()
        manager.wait(timeout=10)


def on_server(screen, cases, managed=False):
    """Runs the cases on an X server of its own, with openbox when `managed`."""
    global xvfb
    width, height = screen
    started = start_xvfb("%dx%dx24" % (width, height))
    if started is None:
        print("skipped: Xvfb did not start")
        return None
    xvfb, os.environ["DISPLAY"] = started
    manager = None
    try:
        if managed:
            manager = start_window_manager()
            if manager is None:
                print("skipped: the cases under a window manager (no openbox)")
                return 0
        return run_cases(cases)
    finally:
        stop_window_manager(manager)
        stop_xvfb(xvfb)


def main():
    skip_unless("Xvfb", "xdotool", "import", "convert", "xwininfo", "xprop")
    os.environ.pop("WAYLAND_DISPLAY", None)
    os.environ.pop("SDL_VIDEODRIVER", None)  # the X server's own driver, x11
    wide = (1280, 720)
    bare = [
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
        ("full screen with no window manager: the whole wide screen, the picture 4:3 in it",
         steps_case(["vga320.gif", "missing.gif", "svga800.gif"],
                    [(1, True, key("space")), (2, False, text_screen_shown("x")), (3, True, key("Escape"))],
                    [32, 120, 27], 3, screen=wide)),
        ("no window when the desktop named does not answer", no_desktop_answers),
    ]
    managed = [
        ("full screen under a window manager", steps_case(
            ["tiles.gif", "vga320.gif"], [(1, True, key("Right")), (2, True, key("Escape"))], [0, 77, 27], 2,
            screen=(1024, 768))),
        ("a window under a window manager", steps_case(
            ["vga320.gif", "ega640.gif"], [(1, True, key("a")), (2, True, close_window)], [97, 27], 2)),
    ]
    outcomes = [on_server(wide, bare), on_server((1024, 768), managed, managed=True)]
    if None in outcomes:
        return SKIP
    return 1 if any(outcomes) else 0


if __name__ == "__main__":
    sys.exit(main())
