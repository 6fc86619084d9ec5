#!/usr/bin/python3
"""Writes the seed corpora of the screen's fuzz targets into tests/fuzz/seeds/vesa_gif and
tests/fuzz/seeds/startup_screen (the files are kept in the tree; run this again after a
change of the targets' input layout). Each seed is a header as the target reads it
(vesa_gif_fuzz_target.cpp, startup_screen_fuzz_target.cpp), then a GIF file.

Usage: tests/fuzz/make_screen_seeds.py"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
from make_pictures import PALETTE16, gif_file, palette256  # noqa: E402

PLANAR, WRITE_A, WRITE_B, READ_A, NO_FUNCTION = 1, 2, 4, 8, 16


def bands(width, height, colours, step=128):
    """Blocks of colour that compress well, so that a full screen stays a small file."""
    return b"".join(bytes(((x // step) + (y // step) * 3) % colours for x in range(width))
                    for y in range(height))


def picture(width, height, colours, interlaced=False, images=None):
    palette = palette256(3)[:colours] if colours > 16 else PALETTE16[:colours]
    if images is None:
        images = [dict(left=0, top=0, width=width, height=height, pixels=bands(width, height, colours),
                       interlaced=interlaced)]
    return gif_file(width, height, palette, images)


def granularity_code(kb):
    return {1: 0, 2: 1, 4: 2, 8: 3, 16: 4, 32: 5, 64: 6, 128: 7, 0: 0xF8, 3: 0xF9, 48: 0xFA}[kb]


def mode_record(number, width, height, flags, granularity, size, padding=0, segment_a=0, segment_b=0):
    return struct.pack("<HHHBBBBBB4x", number - 0x100, width - 1, height - 1, flags,
                       granularity_code(granularity), granularity_code(size), padding, segment_a, segment_b)


def card(selector, records):
    padded = records + [records[0]] * (4 - len(records))
    return bytes([selector, len(records) - 1]) + b"".join(padded)


def vesa_seeds():
    packed_a = WRITE_A | READ_A
    return {
        "packed-640x480-window-a.bin": card(0, [mode_record(0x101, 640, 480, packed_a, 64, 64)]) + picture(640, 480, 256),
        "packed-800x600-window-b-4k.bin": card(0, [mode_record(0x103, 800, 600, WRITE_B, 4, 64)]) + picture(800, 600, 256),
        "packed-1024x768-4f05-padded.bin": card(8, [mode_record(0x105, 1024, 768, packed_a | NO_FUNCTION, 16, 32, 64)])
        + picture(1024, 768, 200, interlaced=True),
        "banks-smaller-than-a-line.bin": card(0, [mode_record(0x101, 640, 480, packed_a, 1, 1)]) + picture(640, 480, 256),
        "planar-256x256.bin": card(2, [mode_record(0x170, 256, 256, PLANAR | packed_a, 64, 64, 8)]) + picture(256, 256, 16),
        # Padded lines make the plane larger than one 16 KB bank, within the 64 KB window, and
        # row 117 runs across the first bank's end.
        "planar-across-banks.bin": card(0, [mode_record(0x171, 128, 128, PLANAR | packed_a, 16, 16, 124)])
        + picture(128, 128, 16),
        "planar-and-packed-window-b.bin": card(4, [mode_record(0x102, 400, 160, PLANAR | WRITE_B, 32, 64, 0, 0, 1),
                                                    mode_record(0x120, 400, 300, WRITE_B, 8, 32, 0, 0, 1)])
        + picture(400, 300, 16),
        "unusual-granularity-passed-over.bin": card(0, [mode_record(0x101, 640, 480, packed_a, 48, 64),
                                                         mode_record(0x111, 640, 480, packed_a, 0, 64),
                                                         mode_record(0x112, 640, 480, packed_a, 64, 3)])
        + picture(640, 480, 256),
        "four-modes-black-option.bin": card(1, [mode_record(0x150, 320, 200, packed_a, 64, 64),
                                                 mode_record(0x151, 320, 240, packed_a, 64, 64),
                                                 mode_record(0x152, 512, 384, packed_a, 2, 64),
                                                 mode_record(0x153, 1280, 1024, WRITE_B | NO_FUNCTION, 64, 64)])
        + picture(512, 384, 256, images=[dict(left=100, top=50, width=200, height=100, pixels=bands(200, 100, 256, 8)),
                                          dict(left=300, top=200, width=100, height=100, pixels=bands(100, 100, 256, 4),
                                               colours=palette256(9))]),
    }


def startup_seeds():
    small = picture(320, 200, 256)
    sixteen = picture(640, 480, 16)
    bad = b"GIF89a\x40\x01\xc8\x00\xf7\x00\x00"
    # Scan lines: 1 = 200, 2 = 350, 3 = 400; font (bits 2-3): 1 = 8x14, 2 = 8x8.
    return {
        "28-lines.bin": bytes([1, 0x03, 3 | 1 << 2]) + small,
        "43-lines.bin": bytes([1, 0x03, 2 | 2 << 2]) + sixteen,
        "50-lines.bin": bytes([0, 0x03, 3 | 2 << 2]) + small,
        "50-lines-invalid-file.bin": bytes([0, 0x03, 3 | 2 << 2]) + bad,
        "mode-3-with-bit-7.bin": bytes([0, 0x83, 0]) + sixteen,
        "ega-43-lines.bin": bytes([2, 0x03, 2 << 2]) + small,
        "mode-12h-start.bin": bytes([1, 0x12, 0]) + small,
        "mono-mode-7.bin": bytes([1, 0x07, 0]) + small,
        "40-columns-8x8.bin": bytes([4 | 16, 0x01, 3 | 2 << 2]) + small,
    }


def main():
    for target, seeds in (("vesa_gif", vesa_seeds()), ("startup_screen", startup_seeds())):
        folder = os.path.join(HERE, "seeds", target)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        print(f"{target}: {len(seeds)} seeds, {max(len(d) for d in seeds.values())} bytes at most")


if __name__ == "__main__":
    main()
