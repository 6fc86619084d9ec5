#!/usr/bin/env python3
"""tools/dos/run-in-dosbox.sh under Xvfb: files with long names from two folders are shown
under 8.3 names (no "Cannot open file"), at 4:3 in a window that fits the desktop; with no
desktop it says so and ends. More files than DOS's command line holds are all shown, under
valid 8.3 names, by several runs (checked with a stand-in for DOSBox that keeps what it was
given).

    run_in_dosbox_tests.py SOURCE_DIR BUILD_DIR SAMPLES_DIR
"""
import os
import re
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


DOS_NAME = re.compile(r"^[A-Z0-9_~-]{1,8}(\.[A-Z0-9_~-]{1,3})?$")


def many_files(folder):
    """Thirty files of one long stem: each copied under a valid 8.3 name of its own, named once,
    in order, by autoexec lines that each fit DOS's 126-character command line."""
    given = os.path.join(folder, "given")
    os.makedirs(given)
    files = []
    for k in range(30):
        path = os.path.join(given, "holiday_photo_%02d.gif" % k)
        shutil.copy(os.path.join(samples, "vga320.gif"), path)
        files.append(path)
    kept = os.path.join(folder, "kept")
    fake = os.path.join(folder, "bin")
    os.makedirs(fake)
    with open(os.path.join(fake, "dosbox"), "w") as f:
        f.write("#!/bin/sh\nmkdir -p %s\ncp \"$2\" %s/dosbox.conf\n"
                "d=$(sed -n 's/^mount d \"\\(.*\\)\"$/\\1/p' \"$2\")\nls \"$d\" > %s/d.txt\n" % (kept, kept, kept))
    os.chmod(os.path.join(fake, "dosbox"), 0o755)
    env = environment(DISPLAY=":nowhere", PATH=fake + os.pathsep + os.environ["PATH"])
    done = subprocess.run(["sh", script, "-b"] + files, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=60)
    check(done.returncode == 0, "exit status %d: %s" % (done.returncode, done.stderr[-400:]))
    with open(os.path.join(kept, "dosbox.conf")) as f:
        autoexec = f.read().split("[autoexec]\n", 1)[1].splitlines()
    runs = [line for line in autoexec if line.startswith("C:\\GIFVIEW.COM")]
    check(len(runs) > 1, "one run for thirty names: %r" % runs)
    named = []
    for line in runs:
        tail = line[len("C:\\GIFVIEW.COM"):]
        check(len(tail) <= 126, "a command tail of %d characters: %r" % (len(tail), line))
        words = tail.split()
        check(words[0] == "-b", "the options are not in every run: %r" % line)
        named += words[1:]
    check(len(named) == len(files), "%d names for %d files" % (len(named), len(files)))
    bad = [n for n in named if not DOS_NAME.match(n)]
    check(not bad, "names that are not 8.3: %r" % bad)
    check(len(set(named)) == len(named), "a name given twice: %r" % named)
    with open(os.path.join(kept, "d.txt")) as f:
        copied = set(f.read().split())
    check(set(named) == copied, "named %r, copied %r" % (sorted(named), sorted(copied)))
    for k, name in enumerate(named):
        check(("holiday_photo_%02d.gif is D:\\%s\n" % (k, name)) in done.stderr, "not said: %s for file %d" % (name, k))
    check("shown by %d runs of GIFVIEW.COM" % len(runs) in done.stderr, "the runs not said: %r" % done.stderr[-300:])


def main():
    missing = [t for t in ("dosbox", "Xvfb", "xdotool", "xwininfo", "import", "convert") if shutil.which(t) is None]
    if missing or not os.path.exists(program):
        print("skipped: " + (", ".join(missing) if missing else "no DOS build"))
        return SKIP
    return run_cases([("no desktop: says so", no_desktop),
                      ("thirty files: every one under a valid 8.3 name, in runs that fit DOS", many_files),
                      ("long names from two folders, at 4:3 in a window that fits", long_names_in_a_window)])


if __name__ == "__main__":
    sys.exit(main())
