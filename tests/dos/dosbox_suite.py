#!/usr/bin/python3
"""The DOS build's tests in DOSBox.

1. Messages and exit statuses, headless: each case runs GIFVIEW.COM once directly, its status
   read by IF ERRORLEVEL in the batch file, and once through REDIR2.COM, which writes its
   standard error stream to a file. Keys come from a redirected standard input.
   Around some runs: SCREEN.COM leaves the start-up screen as a user may have it (mode 3 set
   with bit 7, 28, 43 or 50 lines) and reports the screen after the run; REDIR2's hooks break
   in as Ctrl+Break does, fail reads as a failing disk does, answer 4F00h with 512 bytes, and
   count the key waits of runs over 2,000 wildcard matches.
2. Screenshots, under Xvfb: REDIR2 /W announces every key wait with a flag file; the harness
   then has DOSBox capture the screen, and presses space. Each capture must equal, pixel for
   pixel, the Linux program's snapshot of the same key wait on the matching adapter profile.

Usage: dosbox_suite.py BUILD_FOLDER. Every wait has a limit, so the suite always ends."""

import os
import shutil
import subprocess
import sys
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(1, os.path.join(HERE, "..", "display"))
sys.path.insert(2, os.path.join(HERE, "..", "compose"))
import animations  # noqa: E402
import make_pictures  # noqa: E402
from dosbox_batch import LEVELS, errorlevel_lines, write_batch, write_config  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

ESC = b"\x1b"
SPACES = b" " * 16

ADAPTER_MESSAGE = "VGA or 256K color EGA adapter required\r\n"
NO_FILES = "No GIF files specified"

# Keys files: DOSBox answers a read past the end of a redirected input with its last byte
# again, so each file ends with the key that should answer any further wait. Not always: in
# the first run after DOSBox starts, a read past the end may give 0, which the viewer takes for
# the first half of a cursor key, and reads again. So the runs over thousands of wildcard
# matches get a space for every key wait.
KEY_FILES = {
    "KSP.TXT": SPACES,
    "KMANY.TXT": b" " * 2100,
    "KESC.TXT": ESC + SPACES,
    "KESC2.TXT": b" " + ESC + SPACES,
    "KEXT.TXT": b"\x00H" + ESC + SPACES,
}

# Case, machine, arguments, keys file, expected standard error, expected exit status. The
# messages of a wildcard come in the order DOS finds the files, so those are compared as
# sorted lines.
MESSAGE_CASES = [
    ("no-arguments", "svga_s3", "", "KSP.TXT", NO_FILES, 1),
    ("unknown-option", "svga_s3", "-x", "KSP.TXT", "Unknown option - x\r\n", 1),
    ("question-mark", "svga_s3", "-?", "KSP.TXT", "", 1),
    ("double-dash", "svga_s3", "--", "KSP.TXT", "Unknown option - -\r\n", 1),
    ("only-an-option", "svga_s3", "-b", "KSP.TXT", NO_FILES, 1),
    ("only-clustered-options", "svga_s3", "-bev", "KSP.TXT", NO_FILES, 1),
    ("missing-file", "svga_s3", "NOFILE.GIF", "KSP.TXT", "Cannot open file NOFILE.GIF\r\n", 0),
    ("invalid-file", "svga_s3", "BAD.GIF", "KSP.TXT", "Invalid file BAD.GIF\r\n", 0),
    ("good-file", "svga_s3", "P16C.GIF", "KSP.TXT", "", 0),
    ("lone-dash-ends-options", "svga_s3", "- BAD.GIF", "KSP.TXT", "Invalid file BAD.GIF\r\n", 0),
    ("option-after-a-file", "svga_s3", "P16C.GIF -b", "KSP.TXT", "Cannot open file -b\r\n", 0),
    ("escape-ends-the-run", "svga_s3", "P16C.GIF NOFILE.GIF", "KESC.TXT", "", 0),
    ("escape-after-a-message-goes-on", "svga_s3", "NOFILE.GIF BAD.GIF", "KESC.TXT",
     "Cannot open file NOFILE.GIF\r\nInvalid file BAD.GIF\r\n", 0),
    ("escape-after-the-second-picture", "svga_s3", "P16C.GIF P300.GIF NOFILE.GIF", "KESC2.TXT", "", 0),
    ("extended-key-is-no-escape", "svga_s3", "P16C.GIF NOFILE.GIF", "KEXT.TXT",
     "Cannot open file NOFILE.GIF\r\n", 0),
    ("wildcard-star", "svga_s3", "SUB\\W*.GIF", "KSP.TXT",
     ("any order", "Invalid file SUB\\WA.GIF\r\nInvalid file SUB\\WB.GIF\r\n"), 0),
    ("wildcard-question-mark", "svga_s3", "SUB\\W?.GIF NOFILE.GIF", "KSP.TXT",
     ("any order", "Invalid file SUB\\WA.GIF\r\nInvalid file SUB\\WB.GIF\r\n"
      "Cannot open file NOFILE.GIF\r\n"), 0),
    ("wildcard-without-match-stays", "svga_s3", "NONE*.GIF", "KSP.TXT",
     "Cannot open file NONE*.GIF\r\n", 0),
    ("option-is-never-expanded", "svga_s3", "-*", "KSP.TXT", "Unknown option - *\r\n", 1),
    # Device names open in every folder, with any extension; they are never read. (DOSBox
    # has no CLOCK$ device.) A directory exists, but is no picture.
    ("devices", "svga_s3", "CON CON.GIF NUL AUX.GIF PRN COM1 LPT1 SUB\\CON.GIF P16C.GIF", "KSP.TXT",
     "Invalid file CON\r\nInvalid file CON.GIF\r\nInvalid file NUL\r\nInvalid file AUX.GIF\r\n"
     "Invalid file PRN\r\nInvalid file COM1\r\nInvalid file LPT1\r\nInvalid file SUB\\CON.GIF\r\n", 0),
    ("directory", "svga_s3", "SUB NOFILE.GIF", "KSP.TXT",
     "Invalid file SUB\r\nCannot open file NOFILE.GIF\r\n", 0),
    ("animation-300-local-tables", "svga_s3", "ANIM.GIF", "KSP.TXT", "", 0),
    ("picture-1280x1024", "svga_s3", "P107.GIF", "KSP.TXT", "", 0),
    ("ega-only-an-option", "ega", "-b", "KSP.TXT", NO_FILES, 1),
    ("ega-good-file", "ega", "P16C.GIF", "KSP.TXT", "", 0),
    ("et4000-good-file", "svga_et4000", "P320.GIF", "KSP.TXT", "", 0),
    ("cga-file", "cga", "P16C.GIF", "KSP.TXT", ADAPTER_MESSAGE, 1),
    ("cga-only-an-option", "cga", "-b", "KSP.TXT", ADAPTER_MESSAGE, 1),
    ("cga-no-arguments", "cga", "", "KSP.TXT", NO_FILES, 1),
]

# The start-up screen as the program before GIFVIEW left it, set by SCREEN.COM in the same
# batch file: mode 3 set with bit 7 (memory kept), or 28, 43 or 50 text lines. Case, machine,
# SCREEN.COM's set-up, arguments, keys file, expected standard error, exit status, and
# SCREEN.COM's report of the screen after the run.
SCREEN_CASES = [
    ("mode-with-bit-7-after-a-16-colour-picture", "svga_s3", "83", "P16A.GIF NOFILE.GIF", "KSP.TXT",
     "Cannot open file NOFILE.GIF\r\n", 0, "mode 03 rows 25 font 16 unclean 0"),
    ("mode-with-bit-7-after-a-256-colour-picture", "svga_s3", "83", "P320.GIF", "KSP.TXT", "", 0,
     "mode 03 rows 25 font 16 unclean 0"),
    ("50-lines", "svga_s3", "50", "P320.GIF NOFILE.GIF", "KSP.TXT", "Cannot open file NOFILE.GIF\r\n", 0,
     "mode 03 rows 50 font 8 unclean 0"),
    ("43-lines", "svga_s3", "43", "P16A.GIF P101.GIF", "KSP.TXT", "", 0, "mode 03 rows 43 font 8 unclean 0"),
    ("28-lines", "svga_s3", "28", "P16B.GIF", "KSP.TXT", "", 0, "mode 03 rows 28 font 14 unclean 0"),
    ("50-lines-escape", "svga_s3", "50", "P16C.GIF P320.GIF", "KESC.TXT", "", 0,
     "mode 03 rows 50 font 8 unclean 0"),
    ("ega-43-lines", "ega", "43", "P16A.GIF NOFILE.GIF", "KSP.TXT", "Cannot open file NOFILE.GIF\r\n", 0,
     "mode 03 rows 43 font 8 unclean 0"),
    ("ega-mode-with-bit-7", "ega", "83", "P16A.GIF", "KSP.TXT", "", 0, "mode 03 rows 25 font 14 unclean 0"),
]

# Wildcards over a folder M of 2,000 tiny pictures, 200 for each first digit, three of them no
# GIF; and a folder D whose files' names begin with '-'. Case, folder to run in, arguments,
# expected standard error (in this order, or in any order), key waits. REDIR2 /K counts the
# key waits, so that a file dropped without a word shows.
MANY_BAD = ("0007.GIF", "4100.GIF", "9199.GIF")
MANY_CASES = [
    ("2000-matches-of-one-pattern", "", "M\\*.GIF",
     ("any order", "".join(f"Invalid file M\\{n}\r\n" for n in MANY_BAD)), 2000),
    ("ten-patterns-and-one-without-a-match", "",
     " ".join(f"M\\{k}*.GIF" for k in range(10)) + " M\\Z*.GIF",
     "".join(f"Invalid file M\\{n}\r\n" for n in MANY_BAD) + "Cannot open file M\\Z*.GIF\r\n", 2001),
    ("a-match-is-never-an-option", "D", "*.GIF", "Invalid file -X.GIF\r\n", 2),
]

# Runs through REDIR2.COM with a hook of its own in the way: case, machine, REDIR2's options,
# arguments, keys file, expected standard error, exit status, and what must hold after the
# run: the text of a report file of REDIR2's, or with "SCREEN" SCREEN.COM's report of the
# screen. /Bn and /Rn break in at a key wait or a file read as DOS does on Ctrl+Break, /En
# fails a file read as a disk that is not ready does; the parent's handlers that the program
# inherits would let a break go on and abort at a disk error.
CLEAN_SCREEN = "mode 03 rows 25 font 16 unclean 0"
HOOK_CASES = [
    # A BIOS that writes the whole 512-byte VbeInfoBlock.
    ("vesa-bios-writes-512-bytes", "svga_s3", "/V", "P101.GIF P320.GIF NOFILE.GIF", "KSP.TXT",
     "Cannot open file NOFILE.GIF\r\n", 0, [("V.TXT", "calls 1 uncleared 0")]),
    ("ctrl-break-at-a-picture", "svga_s3", "/B1", "P16A.GIF P320.GIF NOFILE.GIF", "KSP.TXT", "", 0,
     [("SCREEN", CLEAN_SCREEN)]),
    ("ctrl-break-at-the-second-picture", "svga_s3", "/B2", "P320.GIF P101.GIF NOFILE.GIF", "KSP.TXT", "", 0,
     [("SCREEN", CLEAN_SCREEN)]),
    ("ctrl-break-at-a-message", "svga_s3", "/B1", "NOFILE.GIF P320.GIF", "KSP.TXT",
     "Cannot open file NOFILE.GIF\r\n", 0, [("SCREEN", CLEAN_SCREEN)]),
    # Before the first file nothing has changed: the refusal stands.
    ("ctrl-break-at-a-refusal", "svga_s3", "/B1", "-x P320.GIF", "KSP.TXT", "Unknown option - x\r\n", 1,
     [("SCREEN", CLEAN_SCREEN)]),
    ("ctrl-break-during-a-read", "svga_s3", "/R5", "P320.GIF NOFILE.GIF", "KSP.TXT", "", 0,
     [("SCREEN", CLEAN_SCREEN)]),
    ("disk-error-at-the-first-read", "svga_s3", "/E1 /K", "P320.GIF NOFILE.GIF", "KSP.TXT",
     "Invalid file P320.GIF\r\nCannot open file NOFILE.GIF\r\n", 0, [("K.TXT", "0002"), ("SCREEN", CLEAN_SCREEN)]),
    ("disk-error-within-a-picture", "svga_s3", "/E4 /K", "P320.GIF NOFILE.GIF", "KSP.TXT",
     "Cannot open file NOFILE.GIF\r\n", 0, [("K.TXT", "0002"), ("SCREEN", CLEAN_SCREEN)]),
    ("disk-error-within-a-vesa-picture", "svga_s3", "/E5 /K", "P101.GIF NOFILE.GIF", "KSP.TXT",
     "Cannot open file NOFILE.GIF\r\n", 0, [("K.TXT", "0002"), ("SCREEN", CLEAN_SCREEN)]),
    ("ega-ctrl-break-at-a-picture", "ega", "/B1", "P16A.GIF NOFILE.GIF", "KSP.TXT", "", 0,
     [("SCREEN", "mode 03 rows 25 font 14 unclean 0")]),
]

# Screenshot runs: name, DOSBox machine, Linux adapter profile, arguments. The comment
# gives the mode each picture leads to.
SCREENSHOT_RUNS = [
    # 150h, 151h, 152h, 153h, 100h, 101h (interlaced), 103h, 222h.
    ("s3-small", "svga_s3", "svga",
     "P320.GIF P310.GIF P152.GIF P153.GIF P100.GIF P101.GIF P103.GIF P222.GIF"),
    # 105h, 207h, 107h, 10h (16 colours), 101h (16 colours: the 256-colour row is preferred),
    # 150h, 150h (animation).
    ("s3-large", "svga_s3", "svga", "P105.GIF P207.GIF P107.GIF P16A.GIF P16B.GIF P16C.GIF ANIM.GIF"),
    # 13h, 13h centred, 12h, 10h, 13h cut.
    ("s3-no-vesa", "svga_s3", "svga", "-v P320.GIF P300.GIF P16B.GIF P16A.GIF P101.GIF"),
    # 10h with the EGA palette registers.
    ("s3-ega-option", "svga_s3", "svga", "-e P16B.GIF P320.GIF"),
    ("s3-black", "svga_s3", "svga", "-b P320.GIF P16A.GIF"),
    # 13h, 10h, 12h, 13h cut, 13h (animation).
    ("et4000", "svga_et4000", "vga", "P320.GIF P16A.GIF P16B.GIF P103.GIF ANIM.GIF"),
    # 10h for everything; a 256-colour photo in 16 colours chosen for it.
    ("ega", "ega", "ega", "P320.GIF P16A.GIF P16B.GIF PHOTO.GIF"),
    ("ega-black", "ega", "ega", "-b P300.GIF"),
]

FLAG_TIMEOUT_S = 180
CAPTURE_TIMEOUT_S = 20
SETTLE_TIMEOUT_S = 15
REPRESS_S = 30
RUN_TIMEOUT_S = 600


class Suite:
    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.work = os.path.join(self.build, "dos-tests")
        self.drive = os.path.join(self.work, "c")
        self.passed = 0
        self.failed = 0
        self.composed_runs = []

    def check(self, name, *problems):
        """Counts a pass, or a failure for the problems that are not None."""
        problem = "; ".join(p for p in problems if p)
        if problem:
            self.failed += 1
            print(f"FAIL {name}: {problem}", flush=True)
        else:
            self.passed += 1
            print(f"PASS {name}", flush=True)

    # --- set-up -------------------------------------------------------------------------
    def prepare(self):
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(os.path.join(self.drive, "SUB"))
        os.makedirs(os.path.join(self.work, "home"))
        for name in ("GIFVIEW.COM", "REDIR2.COM", "HEAPTEST.COM", "SCREEN.COM"):
            shutil.copy(os.path.join(self.build, "dos", name), self.drive)
        make_pictures.main(self.drive)
        self.make_animations()
        for name in ("WA.GIF", "WB.GIF"):
            shutil.copy(os.path.join(self.drive, "BAD.GIF"), os.path.join(self.drive, "SUB", name))
        for name, keys in KEY_FILES.items():
            with open(os.path.join(self.drive, name), "wb") as f:
                f.write(keys)

    def make_animations(self):
        """The animations of today's tools (those whose tools are here), on the S3 and on the
        EGA (where those of more than 16 colours are reduced): their last frames composed as on
        Linux."""
        made, left_out = animations.make_all(self.drive)
        for what, missing in left_out:
            print(f"(animation {what} left out: {missing} missing)", flush=True)
        everything = " ".join(name for name, _, _ in made)
        if everything:
            self.composed_runs.append(("s3-composed", "svga_s3", "svga", everything))
            self.composed_runs.append(("ega-composed", "ega", "ega", everything))

    def config(self, machine, autoexec, extra=""):
        return write_config(os.path.join(self.work, f"{machine}.conf"), self.drive, machine, autoexec,
                            "core=dynamic\ncycles=fixed 250000", os.path.join(self.work, "captures"), extra)

    def dosbox(self, config, env_extra):
        # No sound is configured, but SDL would still open an audio driver, and PulseAudio's
        # leaves a folder of its own in the temporary folder.
        env = dict(os.environ, HOME=os.path.join(self.work, "home"), SDL_AUDIODRIVER="dummy", **env_extra)
        with open(os.path.join(self.work, "dosbox.log"), "ab") as log:
            return subprocess.Popen(["dosbox", "-conf", config], env=env,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=log)

    # --- messages and exit statuses -----------------------------------------------------
    def memory_cases(self):
        """Two runs with little memory, sized from the program file: one leaves too little for
        the stack, one leaves a heap too small for giflib's decoder state (about 17 KB)."""
        size_kb = (os.path.getsize(os.path.join(self.drive, "GIFVIEW.COM")) + 256 + 1023) // 1024
        return [
            ("memory-too-small-to-start", "svga_s3", f"/M{size_kb + 3}", "P320.GIF", "KSP.TXT",
             "Not enough memory\r\n", 1),
            ("memory-too-small-for-the-decoder", "svga_s3", f"/M{size_kb + 3 + 8 + 12}",
             "P320.GIF", "KSP.TXT", "Not enough memory for P320.GIF\r\n", 0),
        ]

    def run_headless(self, machine, autoexec):
        proc = self.dosbox(self.config(machine, autoexec), {"SDL_VIDEODRIVER": "dummy"})
        try:
            proc.wait(timeout=RUN_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

    def run_batch(self, machine, lines):
        """Runs the batch file headless; gives the exit-status marks it wrote."""
        write_batch(self.drive, "RUN.BAT", lines)
        self.run_headless(machine, "CALL RUN.BAT")
        levels = os.path.join(self.drive, LEVELS)
        if not os.path.exists(levels):
            return set()
        with open(levels) as f:
            return {tuple(line.split()) for line in f if line.strip()}

    def read_text(self, name):
        path = os.path.join(self.drive, name)
        return open(path, "rb").read().decode("latin-1") if os.path.exists(path) else None

    def run_messages(self):
        cases = [(n, m, "", a, k, e, s) for n, m, a, k, e, s in MESSAGE_CASES]
        cases += self.memory_cases()
        for machine, mine in by_machine(cases):
            lines = ["@ECHO OFF"]
            for i, (_, _, limit, arguments, keys, _, _) in mine:
                if not limit:
                    lines.append(f"GIFVIEW.COM {arguments} < {keys}".replace("  ", " "))
                    lines += errorlevel_lines(i, "D")
                lines.append(f"REDIR2.COM {limit} E{i}.TXT GIFVIEW.COM {arguments} < {keys}")
                lines += errorlevel_lines(i, "R")
            marks = self.run_batch(machine, lines)
            for i, (name, _, limit, _, _, expected, status) in mine:
                ways = ["R"] if limit else ["D", "R"]
                self.check(f"{machine} {name}",
                           *(status_problem(marks, i, way, status,
                                            "direct status" if way == "D" else "redirected status")
                             for way in ways),
                           message_problem(self.read_text(f"E{i}.TXT"), expected))

    def run_screens(self):
        """The start-up screen set by SCREEN.COM, GIFVIEW through REDIR2, then SCREEN.COM's
        report of the screen it left."""
        for machine, mine in by_machine(SCREEN_CASES):
            lines = ["@ECHO OFF"]
            for i, (_, _, setup, arguments, keys, _, _, _) in mine:
                lines.append(f"SCREEN.COM {setup}")
                lines.append(f"REDIR2.COM T{i}.TXT GIFVIEW.COM {arguments} < {keys}")
                lines += errorlevel_lines(i, "S")
                lines.append(f"SCREEN.COM CHECK > S{i}.TXT")
            marks = self.run_batch(machine, lines)
            for i, (name, _, _, _, _, expected, status, screen) in mine:
                self.check(f"{machine} screen {name}", status_problem(marks, i, "S", status),
                           message_problem(self.read_text(f"T{i}.TXT"), expected),
                           report_problem(self.read_text(f"S{i}.TXT"), screen, "the screen after the run"))

    def run_hooks(self):
        for machine, mine in by_machine(HOOK_CASES):
            lines = ["@ECHO OFF"]
            for i, (_, _, options, arguments, keys, _, _, after) in mine:
                for k, (report, _) in enumerate(after):
                    if report != "SCREEN":
                        lines.append(f"IF EXIST {report} DEL {report}")
                lines.append(f"REDIR2.COM {options} H{i}.TXT GIFVIEW.COM {arguments} < {keys}")
                lines += errorlevel_lines(i, "H")
                for k, (report, _) in enumerate(after):
                    if report == "SCREEN":
                        lines.append(f"SCREEN.COM CHECK > R{i}-{k}.TXT")
                    else:
                        lines.append(f"COPY {report} R{i}-{k}.TXT > NUL")
                # The next case starts from a clean 25-line screen.
                lines.append("SCREEN.COM 25")
            marks = self.run_batch(machine, lines)
            for i, (name, _, _, _, _, expected, status, after) in mine:
                self.check(f"{machine} hook {name}", status_problem(marks, i, "H", status),
                           message_problem(self.read_text(f"H{i}.TXT"), expected),
                           *(report_problem(self.read_text(f"R{i}-{k}.TXT"), wanted,
                                            "the screen after the run" if report == "SCREEN" else report)
                             for k, (report, wanted) in enumerate(after)))

    def run_many(self):
        """The wildcard cases in one batch file; the folders are made here, as only they need
        them."""
        good = make_pictures.still(8, 8, 4)
        bad = b"This is no picture.\r\n"
        for folder in ("M", "D"):
            os.makedirs(os.path.join(self.drive, folder), exist_ok=True)
        for k in range(10):
            for n in range(200):
                name = f"{k}{n:03d}.GIF"
                with open(os.path.join(self.drive, "M", name), "wb") as f:
                    f.write(bad if name in MANY_BAD else good)
        for name, data in (("-B.GIF", good), ("-X.GIF", bad)):
            with open(os.path.join(self.drive, "D", name), "wb") as f:
                f.write(data)
        lines = ["@ECHO OFF"]
        for i, (_, folder, arguments, _, _) in enumerate(MANY_CASES):
            up = "..\\" if folder else ""
            if folder:
                lines.append(f"CD {folder}")
            lines.append(f"{up}REDIR2.COM /K {up}M{i}.TXT {up}GIFVIEW.COM {arguments} < {up}KMANY.TXT")
            lines += [line.replace(LEVELS, up + LEVELS) for line in errorlevel_lines(i, "M")]
            lines.append(f"COPY K.TXT {up}W{i}.TXT > NUL")
            if folder:
                lines.append("CD ..")
        started = time.monotonic()
        marks = self.run_batch("svga_s3", lines)
        print(f"(the wildcard runs took {time.monotonic() - started:.1f} s)", flush=True)
        for i, (name, _, arguments, expected, waits) in enumerate(MANY_CASES):
            counted = (self.read_text(f"W{i}.TXT") or "none").strip()
            self.check(f"svga_s3 wildcards {name}", status_problem(marks, i, "M", 0),
                       message_problem(self.read_text(f"M{i}.TXT"), expected),
                       None if counted == f"{waits:04d}" else f"{counted} key waits, expected {waits}")

    def run_memory(self):
        """Thirteen names at every amount of free memory from too little to start to more than
        the program's segment, a kilobyte apart. At each amount the run is refused in one line,
        or every name is tried (REDIR2 /K counts a key wait for each): a good file is shown or
        said to want memory, never called invalid nor dropped, and once shown it is shown at
        every larger amount."""
        good = ["P320.GIF", "P105.GIF", "ANIM.GIF", "P16C.GIF"]
        missing = [f"X{k}" for k in range(1, 9)]
        names = ["P320.GIF", "BAD.GIF"] + missing + ["P105.GIF", "ANIM.GIF", "P16C.GIF"]
        amounts = list(range(16, 66))
        lines = ["@ECHO OFF"]
        for i, kb in enumerate(amounts):
            lines.append("IF EXIST K.TXT DEL K.TXT")
            lines.append(f"REDIR2.COM /K /M{kb} L{i}.TXT GIFVIEW.COM {' '.join(names)} < KSP.TXT")
            lines += errorlevel_lines(i, "L")
            lines.append(f"IF EXIST K.TXT COPY K.TXT LK{i}.TXT > NUL")
        marks = self.run_batch("svga_s3", lines)
        shown_from = {}
        refusals_end = False
        for i, kb in enumerate(amounts):
            levels = {int(s[1:]) for n, s in marks if n == str(i)}
            text = self.read_text(f"L{i}.TXT")
            waits = (self.read_text(f"LK{i}.TXT") or "none").strip()
            problems = []
            if levels >= {2}:
                # Too little for DOS to load the program at all: no refusal of ours to check.
                if refusals_end:
                    problems.append("DOS could not load the program after a larger amount had run it")
            elif levels == {1}:
                if text != "Not enough memory\r\n":
                    problems.append(f"status 1 with {text!r}")
                if refusals_end:
                    problems.append("refused after a smaller amount ran")
            elif levels == {0}:
                refusals_end = True
                if waits != f"{len(names):04d}":
                    problems.append(f"{waits} key waits for {len(names)} names")
                expected = []
                for name in names:
                    if name in missing:
                        expected.append(f"Cannot open file {name}\r\n")
                    elif name == "BAD.GIF":
                        short = f"Not enough memory for {name}\r\n"
                        expected.append(short if short in (text or "") else f"Invalid file {name}\r\n")
                    elif f"Not enough memory for {name}\r\n" in (text or ""):
                        expected.append(f"Not enough memory for {name}\r\n")
                        if name in shown_from:
                            problems.append(f"{name} wants memory after {shown_from[name]} KB showed it")
                    else:
                        shown_from.setdefault(name, kb)
                if text != "".join(expected):
                    problems.append(f"messages {text!r}, expected {''.join(expected)!r}")
            else:
                problems.append(f"exit status marks {sorted(levels)}")
            self.check(f"svga_s3 memory {kb} KB", *problems)
        self.check("svga_s3 memory: every good file shown with the most memory",
                   None if all(name in shown_from for name in good) else
                   f"shown: {sorted(shown_from)}")

    def run_heap(self):
        """HEAPTEST.COM's own cases, one line each."""
        report = os.path.join(self.drive, "HEAP.TXT")
        self.run_headless("svga_s3", "REDIR2.COM HEAP.TXT HEAPTEST.COM")
        lines = open(report).read().split("\n") if os.path.exists(report) else []
        results = [line.split() for line in lines if line.strip()]
        if not results:
            self.check("heap", "HEAPTEST.COM reported nothing")
        for verdict, name in results:
            self.check(f"heap {name}", None if verdict == "ok" else "failed")

    # --- screenshots --------------------------------------------------------------------
    def linux_snapshots(self, profile, arguments, folder, count):
        os.makedirs(folder)
        env = dict(os.environ, GIFVIEW_ADAPTER=profile, GIFVIEW_SNAPSHOTS=folder,
                   GIFVIEW_KEYS=",".join(["space"] * count), GIFVIEW_DISPLAY="none")
        subprocess.run([os.path.join(self.build, "gifview")] + arguments.split(), cwd=self.drive,
                       env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT_S)

    def run_screenshots(self, display, runs=SCREENSHOT_RUNS, program="GIFVIEW.COM"):
        """Each run (name, machine, profile, arguments) of `program`, a path on drive C:."""
        mapper = os.path.join(self.work, "keys.map")
        with open(mapper, "w") as f:
            f.write('hand_scrshot "key 293"\nkey_space "key 32"\n')
        for name, machine, profile, arguments in runs:
            pictures = [a for a in arguments.split() if not a.startswith("-")]
            linux = os.path.join(self.work, f"linux-{name}")
            self.linux_snapshots(profile, arguments, linux, len(pictures))

            def sizes_for(k):
                path = os.path.join(linux, f"{k:04d}.png")
                if not os.path.exists(path):
                    return ()
                width, height = Image.open(path).size
                return ((width, height), (width * 2, height))

            # DOSBox now and then ends at once under Xvfb, before it opens its window; such a
            # run is tried once more.
            for _ in range(2):
                captures = self.dosbox_captures(machine, arguments, len(pictures), mapper,
                                                display, sizes_for, program)
                if captures.get(1) != "no DOSBox window":
                    break
            for k, picture in enumerate(pictures, start=1):
                expected = os.path.join(linux, f"{k:04d}.png")
                got = captures.get(k, "the run ended before this key wait")
                if isinstance(got, str):
                    problem = got
                elif not os.path.exists(expected):
                    problem = "the Linux program wrote no snapshot"
                else:
                    problem = compare(got, Image.open(expected).convert("RGB"))
                self.check(f"{name} {picture} ({machine} / {profile})", problem)

    @staticmethod
    def await_key_wait(reached, proc, display, window, after_a_key):
        """Waits until reached() or DOSBox ends. When a space was pressed before, it is pressed
        again now and then: a key event sent while DOSBox is busy can get lost, and a key
        wait needs far less time than REPRESS_S to follow the one before."""
        done = lambda: reached() or proc.poll() is not None  # noqa: E731
        if not after_a_key:
            return wait_for(done, FLAG_TIMEOUT_S)
        for _ in range(FLAG_TIMEOUT_S // REPRESS_S):
            if wait_for(done, REPRESS_S):
                return True
            xdotool(display, "key", "--window", window, "space")
        return done()

    def dosbox_captures(self, machine, arguments, count, mapper, display, sizes_for,
                        program="GIFVIEW.COM"):
        """Runs one DOSBox session; gives {key wait: RGB image, or the reason there is none}.
        sizes_for(k) gives the capture sizes that key wait k may show."""
        capture_dir = os.path.join(self.work, "captures")
        shutil.rmtree(capture_dir, ignore_errors=True)
        os.makedirs(capture_dir)
        for f in os.listdir(self.drive):
            if f.endswith(".FLG"):
                os.remove(os.path.join(self.drive, f))
        command = f"REDIR2.COM /W ERR.TXT {program} {arguments}"
        assert len(command) <= 126, "longer than a DOS command line"
        config = self.config(machine, command, extra=f"mapperfile={mapper}")
        proc = self.dosbox(config, {"DISPLAY": display})
        results = {}
        try:
            window = find_window(display, proc)
            for k in range(1, count + 1):
                if window is None:
                    results[k] = "no DOSBox window"
                    continue
                flag = os.path.join(self.drive, f"W{k:04d}.FLG")
                if not self.await_key_wait(lambda: os.path.exists(flag), proc, display, window,
                                           k > 1) or not os.path.exists(flag):
                    results[k] = "the program never waited for this key"
                    break
                results[k] = stable_capture(display, window, capture_dir, sizes_for(k))
                xdotool(display, "key", "--window", window, "space")
            else:
                if window is not None:
                    self.await_key_wait(lambda: False, proc, display, window, True)
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        return results


def by_machine(cases):
    """Each machine of the cases (field 1), with its cases and their places in the list: one
    batch file a machine."""
    for machine in dict.fromkeys(c[1] for c in cases):
        yield machine, [(i, c) for i, c in enumerate(cases) if c[1] == machine]


def status_problem(marks, case, way, status, what="status"):
    got = status_of(marks, str(case), way)
    return None if got == str(status) else f"{what} {got}, expected {status}"


def message_problem(text, expected):
    """None when the error stream holds what was expected; ("any order", lines) takes the lines
    in any order."""
    if text is None:
        return "no error-stream file"
    if isinstance(expected, tuple):
        if sorted(text.splitlines(True)) != sorted(expected[1].splitlines(True)):
            return f"messages {text!r:.400}, expected {expected[1]!r} in any order"
    elif text != expected:
        return f"message {text!r:.400}, expected {expected!r}"
    return None


def report_problem(seen, wanted, what):
    """None when a report file holds the line wanted."""
    return None if seen is not None and seen.strip() == wanted else f"{what}: {seen!r}, expected {wanted!r}"


def status_of(marks, case, way):
    if (case, way + "0") in marks and (case, way + "1") not in marks:
        return "0"
    if (case, way + "1") in marks:
        return "2 or more" if (case, way + "2") in marks else "1"
    return "unknown (the run did not get there)"


def wait_for(condition, timeout_s):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def xdotool(display, *arguments):
    return subprocess.run(["xdotool"] + list(arguments), env=dict(os.environ, DISPLAY=display),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=30).stdout


def find_window(display, proc):
    found = []

    def look():
        found[:] = xdotool(display, "search", "--class", "dosbox").split()
        return bool(found) or proc.poll() is not None

    wait_for(look, 30)
    return found[-1] if found else None


def complete_png(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
        return data.endswith(b"IEND\xaeB`\x82")
    except OSError:
        return False


def stable_capture(display, window, capture_dir, sizes):
    """Captures until two captures in a row agree and have one of the expected sizes: just
    after a mode change DOSBox goes on capturing the new memory at the old mode's size for a
    while, identical captures included."""
    previous = None
    deadline = time.monotonic() + SETTLE_TIMEOUT_S
    while True:
        before = set(os.listdir(capture_dir))
        new = []

        def arrived():
            new[:] = sorted(set(os.listdir(capture_dir)) - before)
            return bool(new) and complete_png(os.path.join(capture_dir, new[-1]))

        # A key event can get lost while DOSBox is busy: press again now and then.
        for _ in range(CAPTURE_TIMEOUT_S // 2):
            xdotool(display, "key", "--window", window, "F12")
            if wait_for(arrived, 2):
                break
        else:
            return "DOSBox wrote no capture"
        image = Image.open(os.path.join(capture_dir, new[-1])).convert("RGB")
        if previous is not None and image.size == previous.size and image.size in sizes and \
                image.tobytes() == previous.tobytes():
            return image
        if time.monotonic() > deadline:
            return image
        previous = image
        time.sleep(0.2)


def compare(dos, linux):
    """None when equal; DOSBox captures 320-wide modes of 400 and 480 lines 640 wide, every
    pixel twice, which is undone first."""
    if dos.size == (linux.width * 2, linux.height):
        data = dos.tobytes()
        pixels = [data[i:i + 3] for i in range(0, len(data), 3)]
        if pixels[0::2] != pixels[1::2]:
            return "the doubled capture's pixel pairs differ"
        dos = Image.frombytes("RGB", linux.size, b"".join(pixels[0::2]))
    return pixel_difference(dos, linux, "DOSBox")


def pixel_difference(dos, linux, emulator):
    """None when the emulator's capture `dos` equals the model's snapshot pixel for pixel;
    else what differs: the sizes, or how many pixels and the first of them."""
    if dos.size != linux.size:
        return f"{emulator} shows {dos.width}x{dos.height}, the model {linux.width}x{linux.height}"
    a, b = dos.tobytes(), linux.tobytes()
    if a == b:
        return None
    width = dos.width
    differing = [i // 3 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]]
    first = differing[0]
    x, y = first % width, first // width
    return (f"{len(differing)} pixels differ; first at ({x},{y}): {emulator} {dos.getpixel((x, y))}, "
            f"model {linux.getpixel((x, y))}")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    only = sys.argv[2] if len(sys.argv) > 2 else "all"
    suite = Suite(build)
    suite.prepare()
    if only in ("all", "messages"):
        suite.run_heap()
        suite.run_messages()
        suite.run_screens()
        suite.run_hooks()
        suite.run_many()
        suite.run_memory()
    if only in ("all", "screenshots"):
        started = start_xvfb("1600x1200x24")
        if started is None:
            suite.check("screenshots", "Xvfb did not start")
        else:
            server, display = started
            try:
                suite.run_screenshots(display, SCREENSHOT_RUNS + suite.composed_runs)
            finally:
                stop_xvfb(server)
    print(f"{suite.passed} passed, {suite.failed} failed")
    return 1 if suite.failed else 0


if __name__ == "__main__":
    sys.exit(main())
