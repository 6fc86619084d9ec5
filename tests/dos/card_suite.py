#!/usr/bin/python3
"""VBECARD.COM and the release archive in DOSBox.

1. VBECARD.COM on every DOSBox card, headless: on a VGA or an EGA it ends with status 0 and
   writes a profile the Linux program takes, leaving the screen as it was (a 43-line screen
   set before it is still there, clean); with no VGA or EGA it ends with status 1 and one
   line on the error stream, as it does when the disk fills. On the Linux program the
   profile of a card that has a built-in profile shows every picture as that one does. Then, under Xvfb, a few pictures on each card: every DOSBox
   screen equals the Linux program's snapshot on the profile that card wrote.
2. GIFVIEW.ZIP, unpacked with Python's zipfile into a folder of drive C: (DOSBox has no
   unzip): it holds exactly the built programs and the texts with DOS line ends; the
   unpacked VBECARD.COM writes the same profile, and the unpacked GIFVIEW.COM shows the
   pictures of the S3 card's run.

Usage: card_suite.py BUILD_FOLDER."""

import os
import shutil
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(1, os.path.join(HERE, "..", "display"))
from dosbox_batch import errorlevel_lines  # noqa: E402
from dosbox_suite import Suite, message_problem, report_problem, status_problem  # noqa: E402
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(HERE))

# Card, and the pictures shown on it (the modes they lead to in the comment).
CARDS = [
    ("svga_s3", "P320.GIF P101.GIF P222.GIF P16A.GIF"),       # 150h, 101h, 222h, 10h
    ("vesa_oldvbe", "P320.GIF P222.GIF P103.GIF"),             # 13h (no 150h), 101h cut, 103h
    ("vesa_nolfb", "P101.GIF P16C.GIF"),                       # 101h, 101h in 16 colours
    ("svga_et4000", "P320.GIF P16B.GIF"),                      # 13h, 12h
    ("svga_et3000", "P320.GIF P16A.GIF"),                      # 13h, 10h
    ("svga_paradise", "P300.GIF P16B.GIF"),                    # 13h centred, 12h
    ("ega", "P320.GIF P16A.GIF"),                              # 10h
]
NO_VGA = ["cga", "hercules", "tandy", "pcjr"]
# The model's own profiles of DOSBox's cards: on the card's report, every picture of the
# suite, not only the few shown in DOSBox, must give the same screens as on these.
BUILT_IN = {"svga_s3": "svga", "vesa_nolfb": "svga", "svga_et4000": "vga", "svga_et3000": "vga",
            "svga_paradise": "vga", "ega": "ega"}
NO_ADAPTER = "No VGA or EGA adapter found\r\n"
USAGE = "Usage: VBECARD > CARD.PRO\r\n"
WRITE_FAILED = "Cannot write the report\r\n"
# 43 lines, which an EGA has too, set before VBECARD: a mode set would take them away.
START_SCREEN = "mode 03 rows 43 font 8 unclean 0"
ARCHIVE_NAMES = ["GIFVIEW.COM", "GIFVIEW.TXT", "FILE_ID.DIZ", "VBECARD.COM"]
UNPACKED = "REL"


class CardSuite(Suite):
    def __init__(self, build):
        super().__init__(build)
        self.work = os.path.join(self.build, "dos-card-tests")
        self.drive = os.path.join(self.work, "c")
        self.reports = {}

    def card_path(self, machine):
        return os.path.join(self.work, "cards", machine.upper()[:8] + ".PRO")

    def prepare_cards(self):
        shutil.copy(os.path.join(self.build, "dos", "VBECARD.COM"), self.drive)
        os.makedirs(os.path.join(self.work, "cards"))

    def run_vbecard(self, machine, unpacked=False):
        """One headless batch: the card report on a 43-line screen (a VGA or EGA), the screen
        after it, the usage line (svga_s3). Gives the marks, the report and the error text."""
        program = f"{UNPACKED}\\VBECARD.COM" if unpacked else "VBECARD.COM"
        lines = ["@ECHO OFF"]
        has_screen = machine not in NO_VGA
        if has_screen:
            lines.append("SCREEN.COM 43")
        lines.append(f"REDIR2.COM CE.TXT {program} > CARD.PRO")
        lines += errorlevel_lines(0, "C")
        if has_screen:
            lines.append("SCREEN.COM CHECK > CS.TXT")
        lines.append(f"REDIR2.COM CU.TXT {program} /?")
        lines += errorlevel_lines(1, "U")
        # The disk fills at the report's first write, and at a later one.
        for case, write in ((2, 1), (3, 2)):
            lines.append(f"REDIR2.COM /F{write} CF{case}.TXT {program} > CARDFULL.PRO")
            lines += errorlevel_lines(case, "F")
        for name in ("CARD.PRO", "CE.TXT", "CS.TXT", "CU.TXT", "CF2.TXT", "CF3.TXT"):
            path = os.path.join(self.drive, name)
            if os.path.exists(path):
                os.remove(path)
        marks = self.run_batch(machine, lines)
        return marks, self.read_text("CARD.PRO"), has_screen

    def profile_problem(self, path):
        """None when the Linux program takes the profile: with no file named it gives its
        usage message, not a complaint about the profile."""
        done = subprocess.run([os.path.join(self.build, "gifview")], env=dict(
            os.environ, GIFVIEW_ADAPTER=path, GIFVIEW_DISPLAY="none"),
            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        if done.returncode == 1 and done.stderr == "No GIF files specified":
            return None
        return f"the Linux program refuses the profile: status {done.returncode}, {done.stderr.strip()!r}"

    def full_disk_problems(self, report, marks):
        """A full disk says so, with status 1; a report of one block of 512 bytes (a card
        without a VESA BIOS) has no second write to fail."""
        cases = (2, 3) if report and len(report) > 512 else (2,)
        return [p for case in cases for p in (
            status_problem(marks, case, "F", 1, "full-disk status"),
            message_problem(self.read_text(f"CF{case}.TXT"), WRITE_FAILED))]

    def model_problem(self, machine):
        """None when the Linux program shows every picture alike on the card's profile and on
        the built-in profile of that card."""
        pictures = sorted(f for f in os.listdir(self.drive) if f.startswith("P") and f.endswith(".GIF"))
        shots = {}
        for profile in (self.card_path(machine), BUILT_IN[machine]):
            folder = os.path.join(self.work, f"model-{machine}-{len(shots)}")
            shutil.rmtree(folder, ignore_errors=True)
            self.linux_snapshots(profile, " ".join(pictures), folder, len(pictures))
            shots[profile] = {f: open(os.path.join(folder, f), "rb").read() for f in os.listdir(folder)}
        mine, theirs = shots.values()
        if len(theirs) != len(pictures):
            return f"{len(theirs)} snapshots on {BUILT_IN[machine]} of {len(pictures)} pictures"
        differing = [pictures[int(f[:4]) - 1] for f in sorted(theirs) if mine.get(f) != theirs[f]]
        return None if not differing else f"on the model, {differing} differ from {BUILT_IN[machine]}"

    def run_cards(self):
        for machine, _ in CARDS:
            marks, report, has_screen = self.run_vbecard(machine)
            path = self.card_path(machine)
            self.reports[machine] = report
            with open(path, "w", newline="") as f:
                f.write(report or "")
            self.check(f"{machine} VBECARD", status_problem(marks, 0, "C", 0),
                       message_problem(self.read_text("CE.TXT"), ""),
                       None if report and report.startswith("# VBECARD") else f"report {report!r:.200}",
                       None if report is None or "\n" not in report or "\r\n" in report
                       else "the report has no DOS line ends",
                       self.profile_problem(path),
                       report_problem(self.read_text("CS.TXT"), START_SCREEN, "the screen after it"),
                       status_problem(marks, 1, "U", 1, "usage status"),
                       message_problem(self.read_text("CU.TXT"), USAGE),
                       *self.full_disk_problems(report, marks),
                       self.model_problem(machine) if machine in BUILT_IN else None)
        for machine in NO_VGA:
            marks, report, _ = self.run_vbecard(machine)
            self.check(f"{machine} VBECARD", status_problem(marks, 0, "C", 1),
                       message_problem(self.read_text("CE.TXT"), NO_ADAPTER),
                       None if not report else f"it wrote {report!r:.200}")

    def run_card_screens(self, display):
        runs = [(f"card-{machine}", machine, self.card_path(machine), pictures)
                for machine, pictures in CARDS if machine != "svga_s3"]
        self.run_screenshots(display, runs)
        # The S3 card's pictures by the GIFVIEW.COM unpacked from the archive.
        s3 = [(f"card-svga_s3-unpacked", "svga_s3", self.card_path("svga_s3"), CARDS[0][1])]
        self.run_screenshots(display, s3, f"{UNPACKED}\\GIFVIEW.COM")

    # --- the archive ----------------------------------------------------------------------
    def run_archive(self):
        archive = os.path.join(self.build, "dos", "GIFVIEW.ZIP")
        folder = os.path.join(self.drive, UNPACKED)
        shutil.rmtree(folder, ignore_errors=True)
        with zipfile.ZipFile(archive) as z:
            names = z.namelist()
            z.extractall(folder)
        problems = [None if names == ARCHIVE_NAMES else f"the archive holds {names}"]
        for name in ("GIFVIEW.COM", "VBECARD.COM"):
            problems.append(same_file(os.path.join(folder, name), os.path.join(self.build, "dos", name)))
        for name in ("GIFVIEW.TXT", "FILE_ID.DIZ"):
            source = open(os.path.join(SOURCE, "doc", "dos", name), "rb").read()
            unpacked = os.path.join(folder, name)
            got = open(unpacked, "rb").read() if os.path.exists(unpacked) else None
            problems.append(None if got == source.replace(b"\n", b"\r\n")
                            else f"{name} is not the manual's text with DOS line ends")
        marks, report, _ = self.run_vbecard("svga_s3", unpacked=True)
        problems.append(status_problem(marks, 0, "C", 0))
        problems.append(None if report == self.reports.get("svga_s3")
                        else "the unpacked VBECARD.COM wrote another profile")
        self.check("archive unpacked", *problems)


def same_file(got, expected):
    if not os.path.exists(got):
        return f"{os.path.basename(got)} is missing"
    with open(got, "rb") as a, open(expected, "rb") as b:
        return None if a.read() == b.read() else f"{os.path.basename(got)} differs from the built one"


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    suite = CardSuite(build)
    suite.prepare()
    suite.prepare_cards()
    suite.run_cards()
    suite.run_archive()
    started = start_xvfb("1600x1200x24")
    if started is None:
        suite.check("card screenshots", "Xvfb did not start")
    else:
        server, display = started
        try:
            suite.run_card_screens(display)
        finally:
            stop_xvfb(server)
    print(f"{suite.passed} passed, {suite.failed} failed")
    return 1 if suite.failed else 0


if __name__ == "__main__":
    sys.exit(main())
