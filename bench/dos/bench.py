#!/usr/bin/python3
"""The DOS speed benchmark: GIFVIEW.COM against DECODE.COM (giflib alone, same read callback)
on the same pictures, in DOSBox at a fixed 20,000 cycles a millisecond (about a 386 at 25 MHz).

Times are emulated time: STAMP.COM notes the BIOS tick count and timer 0's count before and
after each program, so the host's speed does not enter. Every key wait of the viewer is
answered at once from a redirected input. The pictures are made here with PIL: smooth
photo-like fields with fine grain, reduced to the palette with dithering and written with
PIL's own LZW encoder.

Usage: bench.py BUILD_FOLDER [--runs N] [--cycles N] [--compare OTHER.COM]. Exit status 1 when
a picture takes more than its goal times its decoding alone. With --compare another build of
the viewer is timed in the same run, each of its runs straight after one of this build's."""

import argparse
import os
import random
import shutil
import subprocess
import sys

from PIL import Image, ImageOps

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "dos"))
from dosbox_batch import write_batch, write_config  # noqa: E402

TIMER_HZ = 1193182
COUNTS_PER_TICK = 65536
# Name, width, height, colours, viewer options, goal (the most times its decoding alone; None
# for none). Without -v the 16-colour picture is shown in a VESA 256-colour mode; with -v in
# mode 12h, through the planar writer.
PICTURES = [
    ("P320", 320, 200, 256, "", 1.05),
    ("P1024", 1024, 768, 256, "", 1.05),
    ("P16", 640, 480, 16, "", None),
    ("P16", 640, 480, 16, "-v", 1.50),
    ("ANIML", 320, 200, 256, "", 1.10),
    ("ANIMG", 320, 200, 256, "", 1.05),
    ("ANIMT", 320, 200, 256, "", 1.10),
]
# The Linux benchmark's animations, written by its picture maker, in 40 frames rather than 200
# (a 386 takes some 13 seconds to decode them): every frame with a colour table of its own,
# drawn through a nearest-colour map, and the same frames with the global table only; and those
# frames with the global table, each after the first with stretches of transparent pixels.
ANIMATIONS = {"ANIML": "animation", "ANIMG": "animation-global", "ANIMT": "animation-transparent"}
ANIMATION_FRAMES = 40


def photo_like(width, height, colours, seed):
    """Smooth random fields at several scales with a little grain, one per colour channel;
    then a palette of COLOURS picked from the picture, and Floyd-Steinberg dithering."""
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
        grain = Image.frombytes("L", (width, height), rng.randbytes(width * height))
        channels.append(ImageOps.autocontrast(Image.blend(total, grain, 0.06), cutoff=1))
    rgb = Image.merge("RGB", channels)
    picture = rgb.quantize(colors=colours, method=Image.Quantize.MEDIANCUT,
                           dither=Image.Dither.FLOYDSTEINBERG)
    picture.putpalette(picture.getpalette()[:colours * 3])  # the header says COLOURS
    return picture


def make_pictures(folder, build):
    made = {}
    for seed, (name, width, height, colours, _, _) in enumerate(PICTURES):
        if name in made:
            continue
        path = os.path.join(folder, name + ".GIF")
        if name in ANIMATIONS:
            maker = os.path.join(build, "bench", "bench_make_picture")
            subprocess.run([maker, ANIMATIONS[name], str(width), str(height), str(ANIMATION_FRAMES), path],
                           check=True)
            made[name] = (width * ANIMATION_FRAMES, height, colours, os.path.getsize(path))
            continue
        photo_like(width, height, colours, seed + 1).save(path, optimize=True)
        check = Image.open(path)
        assert check.size == (width, height)
        made[name] = (width, height, colours, os.path.getsize(path))
    return made


def config(work, drive, cycles):
    return write_config(os.path.join(work, "bench.conf"), drive, "svga_s3", "CALL BENCH.BAT",
                        f"core=normal\ncputype=386\ncycles=fixed {cycles}", os.path.join(work, "captures"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=2)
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
    if args.compare:
        shutil.copy(args.compare, os.path.join(drive, "OTHER.COM"))
    made = make_pictures(drive, os.path.abspath(args.build))
    with open(os.path.join(drive, "KEYS.TXT"), "wb") as f:
        f.write(b" " * 16)

    lines = ["@ECHO OFF", "STAMP.COM /I"]
    for run in range(args.runs):
        lines += [f"STAMP.COM T.TXT empty{run}a", f"STAMP.COM T.TXT empty{run}b"]
        for k, (name, _, _, _, options, _) in enumerate(PICTURES):
            file = name + ".GIF"
            lines += [f"STAMP.COM T.TXT view{k}.{run}a",
                      f"GIFVIEW.COM {options} {file} < KEYS.TXT".replace("  ", " "),
                      f"STAMP.COM T.TXT view{k}.{run}b"]
            if args.compare:
                lines += [f"STAMP.COM T.TXT other{k}.{run}a",
                          f"OTHER.COM {options} {file} < KEYS.TXT".replace("  ", " "),
                          f"STAMP.COM T.TXT other{k}.{run}b"]
            if options == "":
                lines += [f"STAMP.COM T.TXT decode{k}.{run}a",
                          f"DECODE.COM {file} > DEC{k}.TXT",
                          f"IF ERRORLEVEL 1 ECHO {k} >> FAILED.TXT",
                          f"STAMP.COM T.TXT decode{k}.{run}b"]
    write_batch(drive, "BENCH.BAT", lines)

    env = dict(os.environ, SDL_VIDEODRIVER="dummy", HOME=os.path.join(work, "home"))
    with open(os.path.join(work, "dosbox.log"), "wb") as log:
        proc = subprocess.Popen(["dosbox", "-conf", config(work, drive, args.cycles)], env=env,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        try:
            proc.wait(timeout=1800)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            print("bench: DOSBox did not end within 30 minutes", file=sys.stderr)
            return 2

    stamps = {}
    path = os.path.join(drive, "T.TXT")
    if os.path.exists(path):
        for line in open(path):
            label, ticks, counts = line.split()
            stamps[label] = int(ticks) * COUNTS_PER_TICK + int(counts)
    # IF ERRORLEVEL creates the file of its ECHO even when false: only a number counts.
    failed = os.path.join(drive, "FAILED.TXT")
    if os.path.exists(failed) and open(failed).read().split():
        print("bench: DECODE.COM failed on a picture", file=sys.stderr)
        return 2

    def seconds(label):
        a, b = stamps.get(label + "a"), stamps.get(label + "b")
        if a is None or b is None:
            return None
        return (b - a) / TIMER_HZ

    def best(prefix):
        times = [seconds(f"{prefix}.{run}") for run in range(args.runs)]
        if None in times:
            return None, times
        return min(times), times

    empty = [seconds(f"empty{run}") for run in range(args.runs)]
    if None in empty:
        print("bench: the run left no time stamps (see the DOSBox log)", file=sys.stderr)
        return 2
    overhead = min(empty)
    size = os.path.getsize(os.path.join(drive, "GIFVIEW.COM"))
    print(f"DOSBox svga_s3, core=normal, cycles=fixed {args.cycles}; emulated seconds, best of "
          f"{args.runs} runs; a program's time has the {overhead * 1000:.1f} ms of an empty "
          f"stamp-to-stamp interval taken off (1 BIOS tick = 54.9 ms)")
    print(f"GIFVIEW.COM: {size} bytes; DECODE.COM: "
          f"{os.path.getsize(os.path.join(drive, 'DECODE.COM'))} bytes")
    print(f"{'picture':<28} {'file bytes':>10} {'viewer s':>9} {'ticks':>6} {'decode s':>9} "
          f"{'ticks':>6} {'ratio':>6} {'cyc/px':>6}  goal")
    missed = False
    decode_of = {}
    for k, (name, width, height, colours, options, goal) in enumerate(PICTURES):
        view, view_all = best(f"view{k}")
        if options == "":
            decode_of[name], decode_all = best(f"decode{k}")
        decode = decode_of.get(name)
        label = f"{name} {width}x{height} {colours}c {options}".strip()
        if view is None or decode is None:
            print(f"{label:<28} missing stamps: viewer {view_all}")
            missed = True
            continue
        view -= overhead
        decode -= overhead
        ratio = view / decode
        verdict = ""
        if goal is not None:
            verdict = f"<= {goal}: " + ("met" if ratio <= goal else "MISSED")
            missed |= ratio > goal
        tick = COUNTS_PER_TICK / TIMER_HZ
        # The emulated cycles a pixel that the viewer spends beyond decoding it.
        extra = (view - decode) * args.cycles * 1000 / (made[name][0] * made[name][1])
        print(f"{label:<28} {made[name][3]:>10} {view:>9.3f} {view / tick:>6.1f} {decode:>9.3f} "
              f"{decode / tick:>6.1f} {ratio:>6.3f} {extra:>6.1f}  {verdict}")
        spread = [round(t - overhead, 3) for t in view_all]
        print(f"{'':<28} viewer runs {spread}")
        other, other_all = best(f"other{k}")
        if other is not None:
            other -= overhead
            print(f"{'':<28} the other build: {other:.3f} s, ratio {other / decode:.3f}, "
                  f"runs {[round(t - overhead, 3) for t in other_all]}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
