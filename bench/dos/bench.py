#!/usr/bin/python3
"""The DOS speed benchmark: GIFVIEW.COM against DECODE.COM (giflib alone, same read callback)
on the same pictures, in DOSBox at a fixed 20,000 cycles a millisecond (about a 386 at 25 MHz),
and, with a reference build, both of them against the reference's two programs in the same run.

Times are emulated time: STAMP.COM notes the BIOS tick count and timer 0's count before and
after each program, so the host's speed does not enter. Every key wait of the viewer is
answered at once from a redirected input. The pictures are made here with PIL: smooth
photo-like fields with fine grain, reduced to the palette with dithering and written with
PIL's own LZW encoder; one 16-colour photo is left without grain and dithered in larger
patches, so it compresses about twice as well and decoding costs less under each pixel. The
two animations are the Linux benchmark's, written by its picture maker.

Usage: bench.py BUILD_FOLDER [--reference FOLDER] [--runs N] [--cycles N] [--compare OTHER.COM].
FOLDER holds the reference's GIFVIEW.COM and DECODE.COM. With --compare another build of the
viewer alone is timed in the same run, each of its runs straight after one of this build's.
Exit status 1 when a goal is missed."""

import argparse
import os
import random
import shutil
import subprocess
import sys

from PIL import Image, ImageFilter, ImageOps

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "dos"))
from dosbox_batch import write_batch, write_config  # noqa: E402

TIMER_HZ = 1193182
COUNTS_PER_TICK = 65536
# Name, width, height, colours, grain, seed.
PHOTOS = [
    ("P320", 320, 200, 256, 0.06, 1),
    ("P1024", 1024, 768, 256, 0.06, 2),
    ("P16", 640, 480, 16, 0.06, 3),
    ("P640", 640, 480, 256, 0.06, 4),
    ("P16C", 640, 480, 16, 0.0, 5),
]
# The Linux benchmark's animations, in 40 frames rather than 200 (a 386 takes some 13 seconds
# to decode them): every frame with a colour table of its own, drawn through a nearest-colour
# map, and the same frames with the global table only; and those frames with the global
# table, each after the first with stretches of transparent pixels. Name, width, height, kind.
ANIMATIONS = [("ANIML", 320, 200, "animation"), ("ANIMG", 320, 200, "animation-global"),
              ("ANIMT", 320, 200, "animation-transparent")]
ANIMATION_FRAMES = 40
# Picture, viewer options. Without -v a 16-colour picture is shown in a VESA 256-colour mode;
# with -v in mode 12h, through the planar writer.
SHOWINGS = [
    ("P320", ""),
    ("P640", ""),
    ("P1024", ""),
    ("P16", ""),
    ("P16", "-v"),
    ("P16C", ""),
    ("P16C", "-v"),
    ("ANIML", ""),
    ("ANIMG", ""),
    ("ANIMT", ""),
]
# The goals. A 256-colour picture takes at most VESA_GOAL times its decoding alone (a
# 16-colour one shown in a 256-colour mode has no goal: its decoding is cheap, and the
# fixed costs of the mode set and the clear weigh more); in mode 12h at most PLANAR_GOAL times the reference's decoding (PLANAR_GOAL_ALONE
# times its own when there is no reference); and decoding a 256-colour picture of at least
# 640x480 is at least DECODE_GAIN times as fast as the reference's.
VESA_GOAL = 1.05
# ... but for the animation whose every frame is drawn through a colour map of its own, and the
# one whose frames are written in stretches between transparent pixels.
OWN_GOALS = {"ANIML": 1.10, "ANIMT": 1.10}
PLANAR_GOAL = 1.35
PLANAR_GOAL_ALONE = 1.50
DECODE_GAIN = 1.10
# The largest GIFVIEW.COM may be.
SIZE_GOAL = 24576


def photo_like(width, height, colours, grain, seed):
    """Smooth random fields at several scales with a little grain, one per colour channel;
    then a palette of COLOURS picked from the picture, and Floyd-Steinberg dithering. Without
    grain the field is smoothed before quantising, so the dither makes longer runs."""
    rng = random.Random(seed)
    channels = []
    for _ in range(3):
        total = None
        weights = 0.0
        for cells, weight in ((3, 0.45), (10, 0.3), (40, 0.15), (160, 0.1)):
            rows = max(2, cells * height // width + 1)
            small = Image.frombytes("L", (cells + 1, rows), rng.randbytes((cells + 1) * rows))
            big = small.resize((width, height), Image.BICUBIC)
            weights += weight
            total = big if total is None else Image.blend(total, big, weight / weights)
        noise = Image.frombytes("L", (width, height), rng.randbytes(width * height))
        if grain > 0:
            total = Image.blend(total, noise, grain)
        else:
            total = total.filter(ImageFilter.GaussianBlur(2))
        channels.append(ImageOps.autocontrast(total, cutoff=1))
    rgb = Image.merge("RGB", channels)
    picture = rgb.quantize(colors=colours, method=Image.Quantize.MEDIANCUT,
                           dither=Image.Dither.FLOYDSTEINBERG)
    picture.putpalette(picture.getpalette()[:colours * 3])  # the header says COLOURS
    return picture


def make_pictures(folder, build):
    """Name: width, height, colours, file bytes, pixels decoded."""
    made = {}
    maker = os.path.join(build, "bench", "bench_make_picture")
    for name, width, height, kind in ANIMATIONS:
        path = os.path.join(folder, name + ".GIF")
        subprocess.run([maker, kind, str(width), str(height), str(ANIMATION_FRAMES), path], check=True)
        made[name] = (width, height, 256, os.path.getsize(path), width * height * ANIMATION_FRAMES)
    for name, width, height, colours, grain, seed in PHOTOS:
        path = os.path.join(folder, name + ".GIF")
        photo_like(width, height, colours, grain, seed).save(path, optimize=True)
        check = Image.open(path)
        assert check.size == (width, height)
        made[name] = (width, height, colours, os.path.getsize(path), width * height)
    return made


def config(work, drive, cycles):
    return write_config(os.path.join(work, "bench.conf"), drive, "svga_s3", "CALL BENCH.BAT",
                        f"core=normal\ncputype=386\ncycles=fixed {cycles}", os.path.join(work, "captures"))


def batch_lines(runs, programs, other):
    """Every program on every picture, interleaved run by run so that the reference's and the
    new build's times come from the same stretch of the session; the other viewer, when there
    is one, straight after this build's."""
    lines = ["@ECHO OFF", "STAMP.COM /I"]
    for run in range(runs):
        lines += [f"STAMP.COM T.TXT empty{run}a", f"STAMP.COM T.TXT empty{run}b"]
        for k, (name, options) in enumerate(SHOWINGS):
            file = name + ".GIF"
            for tag, viewer, decoder in programs:
                lines += [f"STAMP.COM T.TXT {tag}view{k}.{run}a",
                          f"{viewer} {options} {file} < KEYS.TXT".replace("  ", " "),
                          f"STAMP.COM T.TXT {tag}view{k}.{run}b"]
                if other and tag == "":
                    lines += [f"STAMP.COM T.TXT other{k}.{run}a",
                              f"OTHER.COM {options} {file} < KEYS.TXT".replace("  ", " "),
                              f"STAMP.COM T.TXT other{k}.{run}b"]
                if options == "":
                    lines += [f"STAMP.COM T.TXT {tag}decode{k}.{run}a",
                              f"{decoder} {file} > DEC{k}.TXT",
                              f"IF ERRORLEVEL 1 ECHO {k} >> FAILED.TXT",
                              f"STAMP.COM T.TXT {tag}decode{k}.{run}b"]
    return lines


def run_dosbox(work, drive, cycles):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", HOME=os.path.join(work, "home"))
    with open(os.path.join(work, "dosbox.log"), "wb") as log:
        proc = subprocess.Popen(["dosbox", "-conf", config(work, drive, cycles)], env=env,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        try:
            proc.wait(timeout=1800)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            return False
    return True


def read_stamps(drive):
    stamps = {}
    path = os.path.join(drive, "T.TXT")
    if os.path.exists(path):
        for line in open(path):
            label, ticks, counts = line.split()
            stamps[label] = int(ticks) * COUNTS_PER_TICK + int(counts)
    return stamps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--reference", help="folder with the reference's GIFVIEW.COM and DECODE.COM")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cycles", type=int, default=20000)
    parser.add_argument("--compare", metavar="GIFVIEW.COM",
                        help="another build of the viewer, timed in the same run, each of its runs "
                             "next to one of this build's")
    args = parser.parse_args()
    dos = os.path.join(os.path.abspath(args.build), "dos")
    work = os.path.join(os.path.abspath(args.build), "bench-dos")
    drive = os.path.join(work, "c")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(drive)
    os.makedirs(os.path.join(work, "home"))
    for name in ("GIFVIEW.COM", "DECODE.COM", "STAMP.COM"):
        shutil.copy(os.path.join(dos, name), drive)
    programs = [("", "GIFVIEW.COM", "DECODE.COM")]
    if args.reference:
        shutil.copy(os.path.join(args.reference, "GIFVIEW.COM"), os.path.join(drive, "GIFREF.COM"))
        shutil.copy(os.path.join(args.reference, "DECODE.COM"), os.path.join(drive, "DECREF.COM"))
        programs.append(("r", "GIFREF.COM", "DECREF.COM"))
    if args.compare:
        shutil.copy(args.compare, os.path.join(drive, "OTHER.COM"))
    made = make_pictures(drive, os.path.abspath(args.build))
    with open(os.path.join(drive, "KEYS.TXT"), "wb") as f:
        f.write(b" " * 16)
    write_batch(drive, "BENCH.BAT", batch_lines(args.runs, programs, args.compare))

    if not run_dosbox(work, drive, args.cycles):
        print("bench: DOSBox did not end within 30 minutes", file=sys.stderr)
        return 2
    stamps = read_stamps(drive)
    # IF ERRORLEVEL creates the file of its ECHO even when false: only a number counts.
    failed = os.path.join(drive, "FAILED.TXT")
    if os.path.exists(failed) and open(failed).read().split():
        print("bench: a decoder failed on a picture", file=sys.stderr)
        return 2

    def seconds(label):
        a, b = stamps.get(label + "a"), stamps.get(label + "b")
        if a is None or b is None:
            return None
        return (b - a) / TIMER_HZ

    empty = [seconds(f"empty{run}") for run in range(args.runs)]
    if None in empty:
        print("bench: the run left no time stamps (see the DOSBox log)", file=sys.stderr)
        return 2
    overhead = min(empty)

    def best(prefix):
        """The best of the runs, less the empty interval; None when a stamp is missing."""
        times = [seconds(f"{prefix}.{run}") for run in range(args.runs)]
        if None in times:
            return None
        return min(times) - overhead

    size = os.path.getsize(os.path.join(drive, "GIFVIEW.COM"))
    print(f"DOSBox svga_s3, core=normal, cycles=fixed {args.cycles}; emulated seconds, best of "
          f"{args.runs} runs; a program's time has the {overhead * 1000:.1f} ms of an empty "
          f"stamp-to-stamp interval taken off (1 BIOS tick = 54.9 ms)")
    sizes = f"GIFVIEW.COM: {size} bytes; DECODE.COM: {os.path.getsize(os.path.join(drive, 'DECODE.COM'))} bytes"
    if args.reference:
        sizes += (f"; reference GIFVIEW.COM: {os.path.getsize(os.path.join(drive, 'GIFREF.COM'))} bytes, "
                  f"DECODE.COM: {os.path.getsize(os.path.join(drive, 'DECREF.COM'))} bytes")
    print(sizes)
    missed = []
    if size > SIZE_GOAL:
        missed.append(f"GIFVIEW.COM is {size} bytes, more than {SIZE_GOAL}")

    print(f"{'picture':<24} {'bytes':>6} {'decode':>7} {'viewer':>7} {'ratio':>6} {'cyc/px':>6}"
          + (f" {'ref dec':>7} {'ref view':>8} {'ref rat':>7} {'dec gain':>8} {'view/ref dec':>12}"
             if args.reference else ""))
    decode_of = {}
    for k, (name, options) in enumerate(SHOWINGS):
        width, height, colours, file_bytes, pixels = made[name]
        if options == "":
            decode_of[name] = (best(f"decode{k}"), best(f"rdecode{k}") if args.reference else None)
        decode, ref_decode = decode_of[name]
        view = best(f"view{k}")
        label = f"{name} {width}x{height} {colours}c {options}".strip()
        if view is None or decode is None:
            print(f"{label:<24} missing stamps")
            missed.append(f"{label}: missing stamps")
            continue
        ratio = view / decode
        # The emulated cycles a pixel that the viewer spends beyond decoding it.
        extra = (view - decode) * args.cycles * 1000 / pixels
        line = f"{label:<24} {file_bytes:>6} {decode:>7.3f} {view:>7.3f} {ratio:>6.3f} {extra:>6.1f}"
        planar = options == "-v"
        if args.reference:
            ref_view = best(f"rview{k}")
            gain = ref_decode / decode
            against_ref = view / ref_decode
            line += (f" {ref_decode:>7.3f} {ref_view:>8.3f} {ref_view / ref_decode:>7.3f}"
                     f" {gain:>8.3f} {against_ref:>12.3f}")
            if planar and against_ref > PLANAR_GOAL:
                missed.append(f"{label}: {against_ref:.3f} times the reference's decoding, goal {PLANAR_GOAL}")
            if not planar and colours == 256 and width >= 640 and gain < DECODE_GAIN:
                missed.append(f"{label}: decoding {gain:.3f} times as fast as the reference's, goal {DECODE_GAIN}")
        elif planar and ratio > PLANAR_GOAL_ALONE:
            missed.append(f"{label}: {ratio:.3f} times its decoding, goal {PLANAR_GOAL_ALONE}")
        goal = OWN_GOALS.get(name, VESA_GOAL)
        if colours == 256 and ratio > goal:
            missed.append(f"{label}: {ratio:.3f} times its decoding, goal {goal}")
        print(line)
        other = best(f"other{k}") if args.compare else None
        if other is not None:
            print(f"{'':<24} the other build: {other:.3f} s, ratio {other / decode:.3f}")
    for miss in missed:
        print(f"MISSED: {miss}")
    if not missed:
        print("all goals met")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
