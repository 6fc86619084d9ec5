#!/usr/bin/python3
"""Writes the test pictures of the DOS suite into a folder: GIF files of the sizes and colour
counts that lead the viewer to each display mode, an animation of 300 frames that each bring
a local colour table, and a file that is no GIF. Standard library only; names are 8.3."""

import struct
import sys


def lzw_encode(indices, minimum_code_size):
    """GIF's variable-width LZW: the data sub-blocks, code size byte and terminator included."""
    clear = 1 << minimum_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0
    width = minimum_code_size + 1

    def emit(code):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    table = {}
    next_code = end + 1
    emit(clear)
    prefix = None
    for index in indices:
        if prefix is None:
            prefix = index
            continue
        key = (prefix, index)
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {}
            next_code = end + 1
            width = minimum_code_size + 1
        prefix = index
    if prefix is not None:
        emit(prefix)
    emit(end)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    data = bytearray([minimum_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data.append(0)
    return bytes(data)


def bits_for(entries):
    bits = 1
    while (1 << bits) < entries:
        bits += 1
    return bits


def colour_table(colours):
    bits = bits_for(len(colours))
    padded = list(colours) + [(0, 0, 0)] * ((1 << bits) - len(colours))
    return bits, b"".join(bytes(c) for c in padded)


def interlace_order(pixels, width, height):
    rows = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        rows.extend(range(start, height, step))
    out = bytearray()
    for y in rows:
        out += pixels[y * width:(y + 1) * width]
    return bytes(out)


def gif_file(width, height, global_colours, images, background=0):
    """images: dicts with left, top, width, height, pixels, and optional colours, interlaced."""
    data = bytearray(b"GIF89a")
    flags = 0
    table = b""
    depth = 8
    if global_colours:
        bits, table = colour_table(global_colours)
        flags = 0x80 | (bits - 1) << 4 | (bits - 1)
        depth = bits
    data += struct.pack("<HHBBB", width, height, flags, background, 0) + table
    for image in images:
        w, h = image["width"], image["height"]
        local = image.get("colours")
        image_flags = 0
        local_table = b""
        bits = depth
        if local:
            bits, local_table = colour_table(local)
            image_flags = 0x80 | (bits - 1)
        pixels = image["pixels"]
        if image.get("interlaced"):
            image_flags |= 0x40
            pixels = interlace_order(pixels, w, h)
        data += b"," + struct.pack("<HHHHB", image["left"], image["top"], w, h, image_flags)
        data += local_table + lzw_encode(pixels, max(2, bits))
    data += b";"
    return bytes(data)


def palette256(seed):
    return [((i * 5 + seed) & 255, (i * 3 + 2 * seed) & 255, (255 - i + seed) & 255)
            for i in range(256)]


PALETTE16 = [(0, 0, 0), (200, 30, 30), (30, 200, 30), (30, 30, 200), (220, 220, 40),
             (40, 220, 220), (220, 40, 220), (250, 250, 250), (100, 100, 100), (150, 60, 0),
             (0, 150, 60), (60, 0, 150), (250, 150, 150), (150, 250, 150), (150, 150, 250),
             (128, 128, 128)]


def pattern(width, height, colours):
    """Blocks of colour with a frame of the last colour; colour 0 appears in every block row."""
    rows = []
    last = colours - 1
    for y in range(height):
        if y == 0 or y == height - 1:
            rows.append(bytes([last]) * width)
            continue
        row = bytearray(((x >> 3) + (y >> 3) * 5) % colours for x in range(width))
        row[0] = row[width - 1] = last
        rows.append(bytes(row))
    return b"".join(rows)


def still(width, height, colours, interlaced=False):
    palette = palette256(7)[:colours] if colours > 16 else PALETTE16[:colours]
    image = dict(left=0, top=0, width=width, height=height,
                 pixels=pattern(width, height, colours), interlaced=interlaced)
    return gif_file(width, height, palette, [image])


def animation(frames):
    """A full first frame, then small frames that each have a 256-entry local colour table."""
    images = [dict(left=0, top=0, width=320, height=200, pixels=pattern(320, 200, 256),
                   colours=palette256(0))]
    for i in range(1, frames):
        w, h = 32, 20
        pixels = bytes(((x + y + i) * 7) & 255 for y in range(h) for x in range(w))
        images.append(dict(left=(i * 37) % (320 - w), top=(i * 23) % (200 - h), width=w,
                           height=h, pixels=pixels, colours=palette256(i)))
    return gif_file(320, 200, None, images)


def photo(width, height):
    """A photo's smooth tones in 256 colours: red across, green down, blue falling with both."""
    palette = [((i % 16) * 17, (i // 16) * 17, 255 - (i % 16) * 17 // 2 - (i // 16) * 17 // 3)
               for i in range(256)]
    pixels = bytes((y * 16 // height) * 16 + x * 16 // width for y in range(height) for x in range(width))
    return gif_file(width, height, palette, [dict(left=0, top=0, width=width, height=height, pixels=pixels)])


# Name, width, height, colours (interlaced when the name says so in the table below).
STILLS = [
    ("P320.GIF", 320, 200, 256),
    ("P310.GIF", 310, 230, 256),
    ("P300.GIF", 300, 180, 256),
    ("P152.GIF", 320, 400, 256),
    ("P153.GIF", 320, 480, 256),
    ("P100.GIF", 640, 400, 256),
    ("P101.GIF", 630, 470, 256),
    ("P103.GIF", 800, 600, 256),
    ("P222.GIF", 848, 480, 256),
    ("P105.GIF", 1024, 768, 256),
    ("P207.GIF", 1152, 864, 256),
    ("P107.GIF", 1280, 1024, 256),
    ("P16A.GIF", 640, 350, 16),
    ("P16B.GIF", 640, 480, 16),
    ("P16C.GIF", 200, 100, 16),
]
INTERLACED = {"P101.GIF"}


def main(folder):
    for name, width, height, colours in STILLS:
        with open(f"{folder}/{name}", "wb") as f:
            f.write(still(width, height, colours, name in INTERLACED))
    with open(f"{folder}/PHOTO.GIF", "wb") as f:
        f.write(photo(320, 200))
    with open(f"{folder}/ANIM.GIF", "wb") as f:
        f.write(animation(300))
    with open(f"{folder}/BAD.GIF", "wb") as f:
        f.write(b"This is no picture.\r\n")


if __name__ == "__main__":
    main(sys.argv[1])
