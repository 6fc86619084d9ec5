#!/usr/bin/python3
"""GIFVIEW.COM in DOSBox-X (the WebAssembly build of the npm package `emulators`, run headless
in node by dosbox_x.js), on the cards and BIOSes DOSBox 0.74 lacks.

Each case is one DOSBox-X session: VBECARD.COM writes the card's profile, then REDIR2 /W runs
GIFVIEW.COM on a few pictures, and the screen is captured at each key wait. The Linux program
then shows the same pictures on the model under that profile; every capture must equal its
snapshot, pixel for pixel.

A session that fails at once (the emulator ends, or gives no frame, at start: a known fault of
the WebAssembly build) is tried again, at most twice, and the output says so. A difference
that is the emulator's own fault (EMULATOR_FAULTS) is reported as that, with its evidence: it
fails no test, and is not hidden.

Usage: dosx_suite.py BUILD_FOLDER EMULATORS_DIST_FOLDER [CASE ...]"""

import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
import make_pictures  # noqa: E402
from dosbox_suite import pixel_difference  # noqa: E402

SEABIOS_ROM = "/usr/share/seabios/vgabios-stdvga.bin"

# The DOSBox-X settings every case shares: no sound, a fixed memory size, and a speed that
# needs no timing.
BASE_CONF = """[dosbox]
machine={machine}
memsize=16
{dosbox}
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[video]
{video}
[autoexec]
mount c .
c:
{commands}
"""

# Case, machine, extra [dosbox] lines, extra [video] lines, and pictures (with options
# first). The comment says what the case shows.
CASES = [
    # DOSBox-X's own S3 BIOS and its mode numbers: 13h, 640x480, 800x600 and 16 colours.
    ("s3", "svga_s3", "", "", "P320.GIF P101.GIF P103.GIF P16A.GIF P16B.GIF"),
    # A VBE 1.0 BIOS gives no resolution in its ModeInfoBlocks: every VESA mode is passed over
    # for the VGA's own modes.
    ("vbe-1.0", "vesa_oldvbe10", "", "", "P320.GIF P101.GIF P16B.GIF"),
    ("vbe-1.2", "vesa_oldvbe", "", "", "P320.GIF P101.GIF P103.GIF P16B.GIF"),
    # Windows that move in 4 KB and 16 KB steps.
    ("granularity-4k", "svga_s3", "", "vbe window granularity=4", "P101.GIF P103.GIF"),
    ("granularity-16k", "svga_s3", "", "vbe window granularity=16", "P101.GIF P103.GIF"),
    ("et4000", "svga_et4000", "", "", "P320.GIF P16A.GIF P16B.GIF P103.GIF"),
    ("paradise", "svga_paradise", "", "", "P320.GIF P16A.GIF P16B.GIF P103.GIF"),
    ("ega", "ega", "", "", "P320.GIF P16A.GIF P16B.GIF"),
    # Debian's SeaBIOS VGA ROM in place of DOSBox-X's own BIOS: 13h, 10h and 12h.
    ("seabios", "svga_s3", "", "vga bios use rom image=true\nvga bios rom image=VGABIOS.BIN",
     "P320.GIF P16A.GIF P16B.GIF"),
]

# The cases whose BIOS no VESA mode of the viewer's may be taken from.
NO_VESA_MODE = {"vbe-1.0"}

# Differences that are DOSBox-X's own fault, not the viewer's: (case, picture) -> what is wrong
# in the emulator. They are reported with their evidence and fail no test.
EMULATOR_FAULTS = {
}

START_TRIES = 3
SESSION_LIMIT_S = 300
PARALLEL_SESSIONS = 3


class Suite:
    def __init__(self, build, dist):
        self.build = os.path.abspath(build)
        self.dist = os.path.abspath(dist)
        self.work = os.path.join(self.build, "dosx-tests")
        self.drive = os.path.join(self.work, "c")
        self.vbecard = os.path.join(self.build, "dos", "VBECARD.COM")
        for name in ("GIFVIEW.COM", "REDIR2.COM", "VBECARD.COM"):
            if not os.path.exists(os.path.join(self.build, "dos", name)):
                sys.exit(f"dosx_suite.py: {self.build}/dos/{name} is missing; build first")

    def prepare(self):
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.drive)
        for name in ("GIFVIEW.COM", "REDIR2.COM"):
            shutil.copy(os.path.join(self.build, "dos", name), self.drive)
        make_pictures.main(self.drive)

    # --- one DOSBox-X session -------------------------------------------------------------
    def session(self, name, machine, dosbox, video, arguments):
        """Runs the case's session; gives its report, its output folder, the starts tried, and
        the emulator's crashes on the way. A session is tried again, twice at most, when it
        fails at start or the emulator crashes."""
        folder = os.path.join(self.work, name)
        files = {n: os.path.join(self.drive, n) for n in ("GIFVIEW.COM", "REDIR2.COM")}
        pictures = [a for a in arguments.split() if not a.startswith("-")]
        for picture in pictures:
            files[picture] = os.path.join(self.drive, picture)
        files["VBECARD.COM"] = self.vbecard
        # The profile is taken from the console: a program that ends with a file it wrote still
        # open (VBECARD > CARD.PRO) now and then crashes this emulator, in DOS_CloseFile
        # through a null function pointer.
        commands = ["ECHO GIFVIEW-TEST-PROFILE", "VBECARD.COM"]
        if "VGABIOS.BIN" in video:
            files["VGABIOS.BIN"] = SEABIOS_ROM
        command = f"REDIR2.COM /W ERR.TXT GIFVIEW.COM {arguments}"
        assert len(command) <= 126, "longer than a DOS command line"
        commands += ["ECHO GIFVIEW-TEST-RUN", command, "ECHO GIFVIEW-TEST-END"]
        job = {"dist": self.dist, "files": files, "waits": len(pictures), "out": folder,
               "results": ["ERR.TXT"], "limit": SESSION_LIMIT_S,
               "conf": BASE_CONF.format(machine=machine, dosbox=dosbox, video=video,
                                        commands="\n".join(commands))}
        crashes = []
        for tries in range(1, START_TRIES + 1):
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            with open(os.path.join(folder, "job.json"), "w") as f:
                json.dump(job, f)
            with open(os.path.join(folder, "node.log"), "wb") as log:
                proc = subprocess.run(["node", os.path.join(HERE, "dosbox_x.js"),
                                       os.path.join(folder, "job.json")],
                                      stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                      timeout=SESSION_LIMIT_S + 60)
            report = read_report(folder)
            if report.get("crashed"):
                crashes.append(report["crashed"])
            elif report.get("started") or proc.returncode not in (0, 3):
                break
        return report, folder, tries, crashes

    # --- the Linux model's snapshots ------------------------------------------------------
    def linux_snapshots(self, profile, arguments, folder, count):
        os.makedirs(folder)
        env = dict(os.environ, GIFVIEW_ADAPTER=profile, GIFVIEW_SNAPSHOTS=folder,
                   GIFVIEW_KEYS=",".join(["space"] * count), GIFVIEW_DISPLAY="none",
                   GIFVIEW_TRACE=os.path.join(folder, "trace.txt"))
        run = subprocess.run([os.path.join(self.build, "gifview")] + arguments.split(), cwd=self.drive,
                             env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=SESSION_LIMIT_S)
        return run.stderr.strip(), read_text(os.path.join(folder, "trace.txt")).splitlines()

    def run_case(self, case):
        name, machine, dosbox, video, arguments = case
        started = time.monotonic()
        report, folder, tries, crashes = self.session(name, machine, dosbox, video, arguments)
        lines = [f"EMULATOR FAULT {name}: DOSBox-X crashed: {c}" for c in crashes]
        if tries > 1:
            lines.append(f"NOTE {name}: DOSBox-X failed at start or crashed; tried {tries} times")
        pictures = [a for a in arguments.split() if not a.startswith("-")]
        if not report.get("started") or report.get("crashed"):
            lines.append(f"FAIL {name}: DOSBox-X did not run the case in {tries} tries: {log_tail(report, folder)}")
            return name, lines, len(pictures), 0, time.monotonic() - started
        profile = os.path.join(folder, "CARD.PRO")
        if not os.path.exists(profile):
            lines.append(f"FAIL {name} profile: VBECARD.COM wrote no CARD.PRO: {log_tail(report, folder)}")
            return name, lines, len(pictures) + 1, 0, time.monotonic() - started
        linux = os.path.join(folder, "linux")
        complaint, trace = self.linux_snapshots(profile, arguments, linux, len(pictures))
        # The mode at each key wait ("wait K MODE"), and the VESA modes set.
        modes = {int(t.split()[1]): t.split()[2] for t in trace if t.startswith("wait ")}
        vesa = [t.split()[1] for t in trace if t.startswith("vesamode ")]
        failed = passed = 0
        if complaint:
            lines.append(f"FAIL {name} profile: the Linux program refused it: {complaint[:300]}")
            failed += 1
        if name in NO_VESA_MODE:
            lines.append(f"FAIL {name}: VESA modes {' '.join(vesa)} were set" if vesa else
                         f"PASS {name}: every VESA mode passed over")
            failed, passed = failed + bool(vesa), passed + (not vesa)
        errors = read_text(os.path.join(folder, "ERR.TXT"))
        if errors:
            lines.append(f"FAIL {name}: GIFVIEW.COM said {errors!r:.300}")
            failed += 1
        for k, picture in enumerate(pictures, start=1):
            got = os.path.join(folder, f"{k:04d}.ppm")
            expected = os.path.join(linux, f"{k:04d}.png")
            if not os.path.exists(got):
                problem = f"no capture at key wait {k}: {log_tail(report, folder)}"
            elif not os.path.exists(expected):
                problem = "the Linux program wrote no snapshot"
            else:
                problem = compare(Image.open(got).convert("RGB"), Image.open(expected).convert("RGB"))
            title = f"{name} {picture} ({machine}, mode {modes.get(k, 'unknown')})"
            fault = EMULATOR_FAULTS.get((name, picture))
            if problem and fault:
                lines.append(f"EMULATOR FAULT {title}: {fault}; evidence: {problem}")
                passed += 1
            elif problem:
                lines.append(f"FAIL {title}: {problem}")
                failed += 1
            else:
                lines.append(f"PASS {title}" + (f" (the listed emulator fault did not show: {fault})"
                                                 if fault else ""))
                passed += 1
        lines.append(f"({name}: {time.monotonic() - started:.1f} s)")
        return name, lines, failed, passed, time.monotonic() - started


def read_report(folder):
    try:
        with open(os.path.join(folder, "session.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def read_text(path):
    return open(path, "rb").read().decode("latin-1") if os.path.exists(path) else ""


def log_tail(report, folder):
    """The last lines the session wrote, for a failure's message."""
    said = [line for line in report.get("log", []) if line][-3:]
    node = [line[:200] for line in read_text(os.path.join(folder, "node.log")).splitlines()
            if "Error" in line or line.startswith("    at ")][:4]
    return " | ".join(said + node)[-800:] or "nothing"


def compare(dos, linux):
    """None when equal. DOSBox-X shows a mode of few lines or columns with each pixel repeated
    (320x200 as 640x400, 640x200 as 640x400); each block must be one colour, and one pixel of
    each block is compared."""
    sx, sy = dos.width // linux.width, dos.height // linux.height
    if (sx, sy) != (1, 1) and dos.size == (linux.width * sx, linux.height * sy):
        shrunk = dos.resize(linux.size, Image.NEAREST)
        if shrunk.resize(dos.size, Image.NEAREST).tobytes() != dos.tobytes():
            return f"the {sx}x{sy} repeated pixels of DOSBox-X's {dos.width}x{dos.height} screen differ"
        dos = shrunk
    return pixel_difference(dos, linux, "DOSBox-X")


def main():
    build, dist = sys.argv[1], sys.argv[2]
    only = set(sys.argv[3:])
    suite = Suite(build, dist)
    suite.prepare()
    cases = [c for c in CASES if not only or c[0] in only]
    if not os.path.exists(SEABIOS_ROM):
        print(f"FAIL seabios: {SEABIOS_ROM} is missing (Debian's seabios; tools/bootstrap.sh installs it)")
        cases = [c for c in cases if c[0] != "seabios"]
        failed = 1
    else:
        failed = 0
    passed = 0
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(PARALLEL_SESSIONS) as pool:
        for name, lines, f, p, _ in pool.map(suite.run_case, cases):
            print("\n".join(lines), flush=True)
            failed += f
            passed += p
    print(f"DOSBox-X suite: {passed} passed, {failed} failed, in {time.monotonic() - started:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
