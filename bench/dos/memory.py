#!/usr/bin/python3
"""The DOS program's memory at its tightest: REDIR2 /P paints the memory GIFVIEW.COM is loaded
into and, after the run, finds the longest stretch of its 64 KB segment that was never
written, the room left between the heap at its highest and the stack at its lowest. Run on the
DOS suite's 300-frame animation (a table of its own on every frame), on a 256-colour still,
and on a 256-colour photo shown as on an EGA (-e: 16 colours chosen for it).

Usage: memory.py BUILD_FOLDER [--compare OTHER.COM], after a build of dos/GIFVIEW.COM and
dos/REDIR2.COM. With --compare the other build runs on the same files in the same session.
Not a test: run it by hand."""

import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "dos"))
import make_pictures  # noqa: E402
from dosbox_batch import write_batch, write_config  # noqa: E402

RUNS = [("ANIM.GIF", ""), ("P320.GIF", ""), ("PHOTO.GIF", "-e")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--compare", metavar="GIFVIEW.COM")
    args = parser.parse_args()
    dos = os.path.join(os.path.abspath(args.build), "dos")
    work = os.path.join(os.path.abspath(args.build), "memory-dos")
    drive = os.path.join(work, "c")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(drive)
    os.makedirs(os.path.join(work, "home"))
    shutil.copy(os.path.join(dos, "GIFVIEW.COM"), drive)
    shutil.copy(os.path.join(dos, "REDIR2.COM"), drive)
    programs = ["GIFVIEW.COM"]
    if args.compare:
        shutil.copy(args.compare, os.path.join(drive, "OTHER.COM"))
        programs.append("OTHER.COM")
    make_pictures.main(drive)
    with open(os.path.join(drive, "KEYS.TXT"), "wb") as f:
        f.write(b" " * 16)
    lines = ["@ECHO OFF"]
    for p, program in enumerate(programs):
        for k, (file, options) in enumerate(RUNS):
            lines += [f"REDIR2.COM /P E.TXT {program} {options} {file} < KEYS.TXT".replace("  ", " "),
                      f"COPY P.TXT P{p}{k}.TXT > NUL"]
    write_batch(drive, "MEMORY.BAT", lines)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", HOME=os.path.join(work, "home"))
    config = write_config(os.path.join(work, "memory.conf"), drive, "svga_s3", "CALL MEMORY.BAT",
                          "core=dynamic\ncycles=max")
    with open(os.path.join(work, "dosbox.log"), "wb") as log:
        subprocess.run(["dosbox", "-conf", config], env=env, stdin=subprocess.DEVNULL, stdout=log,
                       stderr=log, timeout=600)
    print("bytes of the program's segment never written (heap at its highest to stack at its lowest)")
    for p, program in enumerate(programs):
        for k, (file, options) in enumerate(RUNS):
            path = os.path.join(drive, f"P{p}{k}.TXT")
            report = open(path).read().strip() if os.path.exists(path) else "no report"
            size = os.path.getsize(os.path.join(drive, program))
            print(f"{program:<12} {size:>6} bytes  {(options + ' ' + file).strip():<14} {report}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
