#!/usr/bin/env python3
"""tools/dos/run-in-dosbox.sh under Xvfb: files with long names from two folders are shown
under 8.3 names (no "Cannot open file"), at 4:3 in a window that fits the desktop; with no
desktop it says so and ends.

    run_in_dosbox_tests.py SOURCE_DIR BUILD_DIR SAMPLES_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "display"))
from display_helpers import SKIP, Failure, check, picture, run_cases, wait_for  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

source, build, samples = sys.argv[1:4]
script = os.path.join(source, "tools", "dos", "run-in-dosbox.sh")
program = os.path.join(build, "dos", "GIFVIEW.COM")
DESKTOP = (1024, 768)


def environment(**changes):
    env = dict(os.environ, GIFVIEW_COM=program)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DOSBOX_MACHINE"):
        env.pop(name, None)
    env.update(changes)
    return env


def no_desktop(folder):
    done = subprocess.run(["sh", script, os.path.join(samples, "vga320.gif")], env=environment(),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)
    check(done.returncode == 1, "exit status %d" % done.returncode)
    check("no desktop" in done.stderr and done.stderr.count("\n") == 1, "error output: %r" % done.stderr)


def window_geometry(display, window):
    """The window's size; None once it is gone (DOSBox makes a new one at a change of mode)."""
    info = subprocess.run(["xwininfo", "-id", window], env=environment(DISPLAY=display), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True, timeout=15).stdout
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return (int(fields["Width"]), int(fields["Height"])) if "Width" in fields else None


def long_names_in_a_window(folder):
    """A long name and a second folder: both shown, the first picture filling a 4:3 window."""
    for sub, name, sample in (("one", "long_board_photo.gif", "vga320.gif"), ("two", "Tiles Picture.gif", "tiles.gif")):
        os.makedirs(os.path.join(folder, sub))
        shutil.copy(os.path.join(samples, sample), os.path.join(folder, sub, name))
    started = start_xvfb("%dx%dx24" % DESKTOP)
    check(started is not None, "Xvfb did not start")
    server, display = started
    log = open(os.path.join(folder, "stderr.txt"), "w")
    shown = subprocess.Popen(["sh", script, os.path.join(folder, "one", "long_board_photo.gif"),
                              os.path.join(folder, "two", "Tiles Picture.gif")],
                             env=environment(DISPLAY=display), stdin=subprocess.DEVNULL,
                             stdout=log, stderr=log, start_new_session=True)
    try:
        def window():
            check(shown.poll() is None, "the script ended with status %s" % shown.poll())
            # DOSBox makes new windows as the mode changes: a search may meet one going away.
            ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "DOSBox"], env=environment(DISPLAY=display),
                                 stderr=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, text=True, timeout=15).stdout.split()
            return ids[0] if ids else None
        shot = os.path.join(folder, "shot.png")

        def picture_shown():
            found = window()
            if found is None or window_geometry(display, found) is None:
                return None
            if subprocess.run(["import", "-window", found, shot], env=environment(DISPLAY=display),
                              stderr=subprocess.DEVNULL, timeout=30).returncode != 0:
                return None
            whole = picture(shot, "-sample", "64x48!")
            # The plasma picture: colourful nearly everywhere, where a message would be grey on black.
            colourful = sum(1 for y in range(48) for x in range(64) if max(whole.at(x, y)) - min(whole.at(x, y)) > 80)
            return colourful > 64 * 48 // 2
        wait_for("the picture in the window", picture_shown, seconds=30)
        # DOSBox sizes its window when the picture's mode is set; 4:3 within 4 %, as DOSBox
        # keeps a few lines of the height asked for.
        seen = []

        def four_by_three():
            found = window()
            size = window_geometry(display, found) if found is not None else None
            if size is None:
                return None
            width, height = seen[:] = size
            return abs(width / height - 4 / 3) < 0.04 * 4 / 3 or None
        try:
            wait_for("a 4:3 window", four_by_three, seconds=10)
        except Failure:
            raise Failure("the window is %dx%d, not 4:3" % tuple(seen))
        width, height = seen
        check(width <= DESKTOP[0] and height <= DESKTOP[1], "a %dx%d window on a %dx%d desktop" % ((width, height) + DESKTOP))
        check(width >= DESKTOP[0] // 2, "a %dx%d window is small for a %dx%d desktop" % ((width, height) + DESKTOP))
    finally:
        if shown.poll() is None:
            os.killpg(shown.pid, signal.SIGTERM)
            shown.wait(timeout=20)
        log.close()
        stop_xvfb(server)
    with open(os.path.join(folder, "stderr.txt")) as f:
        errors = f.read()
    check("LONG_B~1.GIF" in errors and "TILESP~1.GIF" in errors, "the names given: %r" % errors[-400:])


def main():
    missing = [t for t in ("dosbox", "Xvfb", "xdotool", "xwininfo", "import", "convert") if shutil.which(t) is None]
    if missing or not os.path.exists(program):
        print("skipped: " + (", ".join(missing) if missing else "no DOS build"))
        return SKIP
    return run_cases([("no desktop: says so", no_desktop),
                      ("long names from two folders, at 4:3 in a window that fits", long_names_in_a_window)])


if __name__ == "__main__":
    sys.exit(main())
