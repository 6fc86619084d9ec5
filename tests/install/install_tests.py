#!/usr/bin/env python3
"""The installed program: `cmake --install` with a prefix and with DESTDIR puts the program,
its manual page, its desktop entry and (where it was built) the DOS program and its release
archive in their places;
the manual page reads without a warning, the desktop entry passes desktop-file-validate, and
started as a file manager starts it, with no terminal, it shows the picture in a window.

    install_tests.py BUILD_DIR SAMPLES_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "display"))
from display_helpers import SKIP, Failure, check, run_cases, trace_lines, wait_for, waits_in  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

build, samples = sys.argv[1:3]
dos_built = os.path.exists(os.path.join(build, "dos", "GIFVIEW.COM"))


def run(*command, **options):
    return subprocess.run(list(command), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=120, **options)


def installed_files(root):
    found = set()
    for folder, _, files in os.walk(root):
        found.update(os.path.relpath(os.path.join(folder, f), root) for f in files)
    return found


def expected_files(prefix):
    files = {"bin/gifview", "share/man/man1/gifview.1", "share/applications/gifview.desktop"}
    if dos_built:
        files.add("share/gifview/GIFVIEW.COM")
    if os.path.exists(os.path.join(build, "dos", "GIFVIEW.ZIP")):
        files.add("share/gifview/GIFVIEW.ZIP")
    return {os.path.join(prefix, f) for f in files}


def install(arguments, environment=None):
    done = run(shutil.which("cmake"), "--install", build, *arguments, env=dict(os.environ, **(environment or {})))
    check(done.returncode == 0, "cmake --install failed: " + done.stderr.strip())
    return done.stdout


def mime_cache(applications):
    path = os.path.join(applications, "mimeinfo.cache")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


def with_prefix(folder):
    install(["--prefix", folder])
    files = installed_files(folder)
    check(expected_files("") <= files, "installed: %s" % sorted(files))
    check(os.access(os.path.join(folder, "bin/gifview"), os.X_OK), "bin/gifview is not executable")


def with_destdir(folder):
    said = install(["--prefix", "/opt/gifview"], {"DESTDIR": folder})
    files = installed_files(folder)
    check(expected_files("opt/gifview") <= files, "installed: %s" % sorted(files))
    # A package's files: its own scripts update the database where they end up.
    check(mime_cache(os.path.join(folder, "opt/gifview/share/applications")) is None,
          "a mimeinfo.cache was written under DESTDIR")
    check("run: update-desktop-database /opt/gifview/share/applications" in said, "the install said: " + said)


def file_managers_told(folder):
    """File managers take the MIME types from the folder's mimeinfo.cache: the install
    writes it, or, without update-desktop-database, says what to run."""
    said = install(["--prefix", folder])
    cache = mime_cache(os.path.join(folder, "share/applications")) or {}
    check("gifview.desktop" in cache.get("image/gif", "").split(";"),
          "mimeinfo.cache: %s; the install said: %s" % (cache, said))
    bare = os.path.join(folder, "bare")
    said = install(["--prefix", bare], {"PATH": "/nonexistent"})
    check(mime_cache(os.path.join(bare, "share/applications")) is None, "a mimeinfo.cache without the tool")
    check("run: update-desktop-database %s/share/applications" % bare in said, "the install said: " + said)


def manual_page(folder):
    install(["--prefix", folder])
    page = os.path.join(folder, "share/man/man1/gifview.1")
    shown = run("groff", "-man", "-ww", "-Tutf8", page)
    check(shown.returncode == 0 and shown.stderr == "", "groff: " + shown.stderr.strip())
    text = shown.stdout
    for needed in ("-b", "-e", "-v", "No GIF files specified", "Unknown option", "Cannot open file",
                   "Invalid file", "VGA or 256K color EGA adapter required", "EXIT STATUS", "Escape",
                   "GIFVIEW_ADAPTER", "GIFVIEW_DISPLAY", "GIFVIEW_WINDOWED", "GIFVIEW_KEYS",
                   "GIFVIEW_SNAPSHOTS", "GIFVIEW_TRACE"):
        plain = "".join(c for i, c in enumerate(text) if c != "\b" and (i + 1 >= len(text) or text[i + 1] != "\b"))
        check(needed in plain, "the manual page does not mention %s" % needed)


def desktop_entry(folder):
    install(["--prefix", folder])
    entry = os.path.join(folder, "share/applications/gifview.desktop")
    checked = run("desktop-file-validate", entry)
    check(checked.returncode == 0 and checked.stdout.strip() == "",
          "desktop-file-validate: " + (checked.stdout + checked.stderr).strip())
    with open(entry) as f:
        fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    check("image/gif" in fields.get("MimeType", "").split(";"), "MimeType: %s" % fields.get("MimeType"))
    check(fields.get("Terminal") == "false", "Terminal: %s" % fields.get("Terminal"))


def opened_from_file_manager(folder):
    """The entry's Exec line, run as a file manager runs it: the installed program, no
    terminal on any stream. The picture is shown in a window; Escape there ends the run."""
    install(["--prefix", folder])
    with open(os.path.join(folder, "share/applications/gifview.desktop")) as f:
        exec_line = [line.split("=", 1)[1].split() for line in f if line.startswith("Exec=")][0]
    picture = os.path.join(samples, "vga320.gif")
    command = [os.path.join(folder, "bin", exec_line[0]) if exec_line[0] == "gifview" else exec_line[0]]
    command += [picture if word in ("%f", "%F", "%u", "%U") else word for word in exec_line[1:]]
    started = start_xvfb("800x600x24")
    if started is None:
        print("skipped: Xvfb did not start")
        return
    server, display = started
    trace = os.path.join(folder, "trace")
    env = dict(os.environ, DISPLAY=display, GIFVIEW_TRACE=trace, ASAN_OPTIONS="detect_leaks=0")
    for name in ("GIFVIEW_DISPLAY", "GIFVIEW_KEYS", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        def window():
            check(process.poll() is None, "the program ended with status %s" % process.poll())
            ids = run("xdotool", "search", "--onlyvisible", "--pid", str(process.pid), env=env).stdout.split()
            return ids[0] if ids else None
        shown = wait_for("the window", window)
        wait_for("the key wait", lambda: waits_in(trace_lines(trace)))
        run("xdotool", "windowfocus", "--sync", shown, env=env)
        run("xdotool", "key", "Escape", env=env)
        check(process.wait(timeout=20) == 0, "exit status %s" % process.returncode)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        stop_xvfb(server)


def main():
    missing = [t for t in ("cmake", "groff", "desktop-file-validate", "Xvfb", "xdotool") if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        return SKIP
    cases = [
        ("cmake --install with --prefix", with_prefix),
        ("cmake --install with DESTDIR", with_destdir),
        ("the manual page reads without a warning and names what a user meets", manual_page),
        ("the desktop entry passes desktop-file-validate and takes GIF files", desktop_entry),
        ("the install updates the desktop database, or says what to run", file_managers_told),
        ("opened as a file manager opens a GIF: a window, no terminal", opened_from_file_manager),
    ]
    return run_cases(cases)


if __name__ == "__main__":
    sys.exit(main())
