#!/usr/bin/python3
"""End to end: the screen the program leaves for animations that today's tools write equals
their last frame as ImageMagick composes it (convert FILE -coalesce), through the adapter's
colours. The composed frame's transparent pixels show the background colour, as the screen
was cleared to it.

Usage: last_frame_tests.py PROGRAM [--shares]. With --shares it only prints, for each kind,
the share of the picture's pixels equal to the composed last frame. Exit status 77 when
ImageMagick is missing, or no animation could be made."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import animations  # noqa: E402


def rgb_of(path, extra=()):
    """The pixels of a picture file as bytes, and its width and height."""
    size = subprocess.run(["identify", "-format", "%w %h\n", path], check=True,
                          capture_output=True, text=True).stdout.split()
    data = subprocess.run(["convert", path, *extra, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    return data, int(size[0]), int(size[1])


def last_composed_frame(path):
    """ImageMagick's composed frames, the last of them: RGBA bytes, width, height."""
    data = subprocess.run(["convert", path, "-coalesce", "+repage", "-depth", "8", "rgba:-"],
                          check=True, capture_output=True).stdout
    width, height = logical_screen(path)[:2]
    frame = width * height * 4
    return data[len(data) - frame:], width, height


def logical_screen(path):
    """Width, height and the background colour as the screen is cleared to it: the background
    index in the first image's own table when it has one, else in the global table."""
    data = open(path, "rb").read()
    width, height = data[6] | data[7] << 8, data[8] | data[9] << 8
    flags, background = data[10], data[11]
    at = 13
    table = None
    if flags & 0x80:
        size = 3 << ((flags & 7) + 1)
        table = data[at:at + size]
        at += size
    while at < len(data) and data[at] == 0x21:
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    if at < len(data) and data[at] == 0x2C and data[at + 9] & 0x80:
        local = data[at + 9]
        table = data[at + 10:at + 10 + (3 << ((local & 7) + 1))]
    colour = tuple(table[3 * background:3 * background + 3]) if table else (0, 0, 0)
    return width, height, colour


def through_dac(c):
    v = c >> 2
    return (v << 2) | (v >> 4)


def through_ega(c):
    v = c >> 2
    return 0x55 * (2 * ((v >> 5) & 1) + ((v >> 4) & 1))


def snapshot(program, path, adapter, folder):
    env = dict(os.environ, GIFVIEW_ADAPTER=adapter, GIFVIEW_SNAPSHOTS=folder,
               GIFVIEW_KEYS="space", GIFVIEW_DISPLAY="none")
    run = subprocess.run([program, path], env=env, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=120)
    shot = os.path.join(folder, "0001.png")
    if run.returncode != 0 or not os.path.exists(shot):
        return None, f"the program ended with {run.returncode} and no snapshot: {run.stderr[:300]}"
    return rgb_of(shot), None


def compare(program, path, adapter, folder):
    """The share of the picture's pixels that are right, and the first wrong one's report."""
    shot, problem = snapshot(program, path, adapter, folder)
    if problem:
        return 0.0, problem
    screen, screen_width, screen_height = shot
    frame, width, height = last_composed_frame(path)
    background = logical_screen(path)[2]
    shown = through_ega if adapter == "ega" else through_dac
    left = (screen_width - width) // 2 if width < screen_width else 0
    top = (screen_height - height) // 2 if height < screen_height else 0
    right, first = 0, None
    for y in range(min(height, screen_height - top)):
        for x in range(min(width, screen_width - left)):
            i = (y * width + x) * 4
            colour = background if frame[i + 3] == 0 else tuple(frame[i:i + 3])
            expected = tuple(shown(c) for c in colour)
            j = ((y + top) * screen_width + x + left) * 4
            got = tuple(screen[j:j + 3])
            if got == expected:
                right += 1
            elif first is None:
                first = f"first difference at ({x},{y}): the screen {got}, the composed frame {expected}"
    return right / (width * height), first


def main():
    program = os.path.abspath(sys.argv[1])
    shares_only = "--shares" in sys.argv[2:]
    if not animations.have("convert") or not animations.have("identify"):
        print("skipped: ImageMagick's convert and identify are needed")
        return 77
    failed = 0
    with tempfile.TemporaryDirectory(prefix="gifview-compose-") as work:
        made, left_out = animations.make_all(work)
        for what, missing in left_out:
            print(f"skipped {what}: {missing} missing")
        if not made:
            return 77
        for name, what, sixteen in made:
            for adapter in ("svga", "ega") if sixteen else ("svga",):
                folder = os.path.join(work, f"{name}-{adapter}")
                os.makedirs(folder)
                share, problem = compare(program, os.path.join(work, name), adapter, folder)
                shutil.rmtree(folder)
                if shares_only:
                    print(f"{what:45s} {adapter:5s} {100 * share:6.1f}%")
                elif problem:
                    failed += 1
                    print(f"FAIL {what} on {adapter}: {100 * share:.1f}% right; {problem}")
                else:
                    print(f"PASS {what} on {adapter}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
