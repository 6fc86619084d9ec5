#!/usr/bin/env python3
"""The window display under Xvfb, on a bare X server and under a window manager (openbox): the
program makes one window, full screen it covers the whole screen, the window shows each
picture as the snapshot of the same key wait has it, keys from the window answer the key
waits, Escape and closing the window end the run with status 0.

    window_tests.py GIFVIEW SAMPLES_DIR SEND_CLOSE
"""
import atexit
import os
import shutil
import subprocess
import shlex
import sys
import tempfile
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


PLANAR_MODES = {0x0D, 0x0E, 0x10, 0x12, 0x102, 0x104, 0x106}


def title_of(window):
    return x("xdotool", "getwindowname", window).stdout.rstrip("\n")


def expected_title(path, mode, snapshot):
    """The file, the picture's size (the samples' images fill their logical screens), the mode."""
    with open(path, "rb") as f:
        head = f.read(10)
    shot = picture(snapshot)
    return "%s - %dx%d - %s %dx%d, %d colours - gifview" % (
        os.path.basename(path), head[6] | head[7] << 8, head[8] | head[9] << 8,
        ("VESA %Xh" if mode >= 0x100 else "mode %02Xh") % mode, shot.width, shot.height,
        16 if mode in PLANAR_MODES else 256)


def wait_mode(trace, ordinal):
    return [int(line.split()[2], 16) for line in waits_in(trace_lines(trace))
            if line.startswith("wait %d " % ordinal)][0]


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
                    # Each file has one key wait: the file of wait N is the Nth.
                    expected = expected_title(os.path.join(samples, files[ordinal - 1]), wait_mode(run.trace, ordinal),
                                              run.snapshot(ordinal))
                    check(title_of(window) == expected, "window title %r, expected %r" % (title_of(window), expected))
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


def signalled(number, expected_status):
    """A signal to the program at its first picture. SIGINT is the person's Ctrl+C from the
    terminal it was started from, and ends the run as Escape does; SIGTERM ends the program
    as it ends any, as with the terminal display: the shell sees 128 + 15."""
    def case(folder):
        run = start(folder, ["vga320.gif", "tiles.gif"], windowed=True)
        try:
            window_of(run)
            wait_for("key wait 1", lambda: has_wait(run.trace, 1))
            os.kill(run.process.pid, number)
            status = run.wait_exit()
            # Popen gives a process ended by a signal as minus the signal's number.
            shown = 128 - status if status < 0 else status
            check(shown == expected_status, "exit status %s as the shell says it, expected %s" % (shown, expected_status))
            check(read_text(run.stderr_path) == "", "error output: %r" % read_text(run.stderr_path))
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
        check(title_of(window) == "gifview", "window title on the text screen: %r" % title_of(window))
        press(window, key_name)
    return action


LONG_FRAMES = 80
long_file = []  # made once: a picture whose decoding takes a while


def long_picture():
    """A GIF of many frames of 1200x900 noise, decoded for a second or more."""
    if not long_file:
        folder = tempfile.mkdtemp(prefix="gifview-long-")
        atexit.register(shutil.rmtree, folder, ignore_errors=True)
        one = os.path.join(folder, "one.gif")
        subprocess.run(["convert", "-size", "1200x900", "-seed", "5", "plasma:red-blue", "+noise", "Gaussian",
                        "-colors", "256", one], check=True, timeout=120)
        with open(one, "rb") as f:
            data = f.read()
        table = 3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0
        head, frames = data[:13 + table], data[13 + table:].rstrip(b";")
        path = os.path.join(folder, "long.gif")
        with open(path, "wb") as f:
            f.write(head + frames * LONG_FRAMES + b";")
        long_file.append(path)
    return long_file[0]


def leaving_while_decoding(leave):
    """Leaving while a long file is decoded ends the run then, not at the key wait after it:
    no key wait is reached, the start-up mode comes back, status 0."""
    def case(folder):
        run = Run(gifview, [long_picture(), os.path.join(samples, "vga320.gif")],
                  {"GIFVIEW_DISPLAY": "window", "GIFVIEW_WINDOWED": "1"}, folder)
        try:
            window = window_of(run)
            wait_for("the picture's mode", lambda: any(line.startswith(("vesamode", "setmode 13"))
                                                       for line in trace_lines(run.trace)))
            time.sleep(0.2)
            leave(window)
            status = run.wait_exit()
            trace = trace_lines(run.trace)
            check(status == 0, "exit status %s" % status)
            check(waits_in(trace) == [], "the run went on to a key wait: %s" % waits_in(trace))
            check(trace[-1] == "setmode 03", "the start-up mode was not set again last: " + trace[-1])
        finally:
            run.stop()
    return case


class TerminalRun:
    """The program run from a shell in a terminal (a tmux pane of its own) on the desktop, the
    display left to its choice. The shell writes the exit status after it."""

    def __init__(self, folder, files):
        self.folder = folder
        self.trace = os.path.join(folder, "trace.txt")
        self.socket = "gifview-window-%d-%d" % (os.getpid(), int(time.monotonic() * 1000))
        program = " ".join(["env", "-u", "GIFVIEW_DISPLAY", "-u", "GIFVIEW_KEYS", "-u", "WAYLAND_DISPLAY",
                            "DISPLAY=" + os.environ["DISPLAY"], "GIFVIEW_TRACE=" + shlex.quote(self.trace),
                            "ASAN_OPTIONS=detect_leaks=0", shlex.quote(gifview)] + [shlex.quote(f) for f in files])
        pid = shlex.quote(os.path.join(folder, "pid"))
        script = "%s < /dev/tty & echo $! > %s; wait $!; echo \"status=$?\"; sleep 300" % (program, pid)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "20", "sh -c " + shlex.quote(script))

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-L", self.socket] + list(arguments), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=15, text=True)

    def pid(self):
        return int(wait_for("the program's process id", lambda: read_text(os.path.join(self.folder, "pid")).strip()))

    def text(self):
        return self.tmux("capture-pane", "-p").stdout

    def windows(self):
        return x("xdotool", "search", "--onlyvisible", "--pid", str(self.pid())).stdout.split()

    def close(self):
        try:
            os.kill(self.pid(), 9)
        except (ProcessLookupError, Failure):
            pass
        self.tmux("kill-server")


def no_window_for_messages(files, message):
    """A message before any picture, run from a terminal: it goes to the terminal, its key
    wait is answered there, and no window opens for it. After a message with no line break
    the shell's next line starts on a line of its own."""
    def case(folder):
        skip_unless("tmux")
        term = TerminalRun(folder, [f if f.startswith("missing") else os.path.join(samples, f) for f in files])
        try:
            wait_for("key wait 1", lambda: has_wait(term.trace, 1))
            check(message in term.text(), "the terminal shows: %r" % term.text())
            check(term.windows() == [], "a window opened for the message")
            term.tmux("send-keys", "x")
            wait_for("the key", lambda: keys_in(trace_lines(term.trace)))
            check(keys_in(trace_lines(term.trace))[0] == 120, "keys %s" % keys_in(trace_lines(term.trace)))
            if len(files) > 1:
                wait_for("key wait 2", lambda: has_wait(term.trace, 2))
                window = wait_for("the window at the picture", lambda: (term.windows() or [None])[0])
                press(window, "Escape")
            # The shell's line is a line of its own: not glued to the message.
            status = wait_for("the exit status", lambda: [l for l in term.text().splitlines() if "status=" in l])
            expected_status = "status=1" if not files else "status=0"
            check(status[0] == expected_status, "the shell's line after the run: %r (the terminal: %r)"
                  % (status[0], term.text()))
        finally:
            term.close()
    return case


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
        ("full screen given less than the screen: the picture fitted to the window really given",
         steps_case(["svga800.gif", "vga320.gif"],
                    [(1, True, resize_then_look(900, 500, "space")), (2, True, key("Escape"))],
                    [32, 27], 2, screen=wide)),
        ("no window when the desktop named does not answer", no_desktop_answers),
        ("SIGTERM ends the program with status 143, as with the terminal display", signalled(15, 128 + 15)),
        ("SIGINT ends the run as Ctrl+C does, with status 0", signalled(2, 0)),
        ("no arguments from a terminal: the message there, its key from there, no window",
         no_window_for_messages([], "No GIF files specified")),
        ("a missing file first, from a terminal: no window until the picture",
         no_window_for_messages(["missing.gif", "vga320.gif"], "Cannot open file missing.gif")),
        ("closing the window while a long file is decoded ends the run at once",
         leaving_while_decoding(lambda window: x(send_close, window))),
        ("Escape while a long file is decoded ends the run at once",
         leaving_while_decoding(lambda window: press(window, "Escape"))),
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
