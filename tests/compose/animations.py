"""Animations as today's tools write them, made at run time: ffmpeg, ImageMagick, gifsicle and
Pillow, each with its own use of transparency and disposal. A kind whose tool is missing is
left out. Used by the Linux end-to-end test and by the DOS suite.

Each kind: (file name in 8.3 form, what it is, whether it keeps to 16 colours, maker). The
frames of the ImageMagick and Pillow kinds share their few colours, all of them in the first
frame, so that no later colour table brings a colour the palette lacks."""

import os
import shutil
import subprocess
import tempfile

WIDTH, HEIGHT = 160, 120
FRAMES = 6


def have(tool):
    return shutil.which(tool) is not None


def run(*command):
    subprocess.run(list(command), check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def ffmpeg(out, *filters):
    run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
        f"testsrc2=size={WIDTH}x{HEIGHT}:rate=8:duration=1", *filters, out)


def ffmpeg_default(out, work):
    ffmpeg(out)


def ffmpeg_palette(out, work):
    ffmpeg(out, "-filter_complex", "[0]split[a][b];[a]palettegen[p];[b][p]paletteuse")


def scene_frames(work):
    """Full frames of a moving scene in seven colours: a ground of navy and teal stripes (so
    that the unchanged pixels round a moving shape are worth making transparent), a fixed
    white bar, and a yellow square and a red disc that move."""
    stripes = []
    for x in range(0, WIDTH, 10):
        stripes += ["-draw", f"rectangle {x},0 {x + 4},99"]
    names = []
    for k in range(FRAMES):
        name = os.path.join(work, f"scene{k}.png")
        x = 10 + 20 * k
        run("convert", "-size", f"{WIDTH}x{HEIGHT}", "xc:navy", "+antialias",
            "-fill", "teal", *stripes,
            "-fill", "white", "-draw", "rectangle 0,100 159,109",
            "-fill", "yellow", "-draw", f"rectangle {x},20 {x + 25},45",
            "-fill", "red", "-draw", f"circle {150 - x},70 {150 - x + 12},70",
            "-fill", "lime", "-draw", "point 0,0",
            "-fill", "black", "-draw", "point 1,0",
            "-type", "Palette", "PNG8:" + name)
        names.append(name)
    return names


def magick_optimize(out, work):
    run("convert", "-delay", "10", *scene_frames(work), "-layers", "Optimize", out)


def magick_transparency(out, work):
    run("convert", "-delay", "10", *scene_frames(work), "-layers", "OptimizeTransparency", out)


def squares(work, disposal, out):
    """A grey ground, then black squares each at a place of its own, with the disposal given."""
    ground = os.path.join(work, "ground.png")
    square = os.path.join(work, "square.png")
    run("convert", "-size", f"{WIDTH}x{HEIGHT}", "xc:gray60", "+antialias", "-fill", "black",
        "-draw", "point 0,0", "-fill", "orange", "-draw", "point 1,0", ground)
    run("convert", "-size", "30x30", "xc:black", "-fill", "orange", "-draw", "rectangle 10,10 19,19", square)
    command = ["convert", "-delay", "10", "-dispose", "none", ground, "-dispose", disposal]
    for k, (x, y) in enumerate([(10, 10), (60, 40), (110, 70), (135, 95)]):
        command += ["-page", f"+{x}+{y}", square]
    run(*command, "-loop", "0", out)


def magick_previous(out, work):
    squares(work, "previous", out)


def magick_background(out, work):
    squares(work, "background", out)


def gifsicle_optimized(out, work):
    full = os.path.join(work, "full.gif")
    run("convert", "-delay", "10", *scene_frames(work), full)
    run("gifsicle", "-O3", full, "-o", out)


def pillow_disposal(out, work):
    from PIL import Image, ImageDraw
    palette = [0, 0, 0, 240, 240, 240, 20, 90, 200, 230, 60, 40, 250, 200, 0]
    frames = []
    for k in range(FRAMES):
        frame = Image.new("P", (WIDTH, HEIGHT), 0)
        frame.putpalette(palette + [0] * (768 - len(palette)))
        draw = ImageDraw.Draw(frame)
        if k == 0:
            # Every colour in the first frame; later frames are cut to their shapes.
            for colour in range(1, 5):
                draw.point((colour, 0), fill=colour)
        draw.rectangle([10 + 20 * k, 30, 40 + 20 * k, 60], fill=2)
        draw.ellipse([100 - 12 * k, 70, 125 - 12 * k, 95], fill=3 + k % 2)
        frames.append(frame)
    frames[0].save(out, save_all=True, append_images=frames[1:], duration=100, loop=0,
                   disposal=2, transparency=0, optimize=False)


def pillow_ready():
    try:
        import PIL  # noqa: F401
        return True
    except ImportError:
        return False


KINDS = [
    ("FFDEF.GIF", "ffmpeg default", False, ("ffmpeg",), ffmpeg_default),
    ("FFPAL.GIF", "ffmpeg palettegen/paletteuse", False, ("ffmpeg",), ffmpeg_palette),
    ("IMOPT.GIF", "ImageMagick -layers Optimize", True, ("convert",), magick_optimize),
    ("IMTRA.GIF", "ImageMagick -layers OptimizeTransparency", True, ("convert",), magick_transparency),
    ("IMPRE.GIF", "ImageMagick -dispose previous", True, ("convert",), magick_previous),
    ("IMBAK.GIF", "ImageMagick -dispose background", True, ("convert",), magick_background),
    ("GSOPT.GIF", "gifsicle -O3", True, ("convert", "gifsicle"), gifsicle_optimized),
    ("PILD2.GIF", "Pillow save_all disposal=2 transparency=0", True, (), pillow_disposal),
]


def make_all(folder):
    """Writes every kind whose tools are there into folder; gives [(name, what, sixteen)] of
    those written and [(what, missing tool)] of those left out."""
    made, left_out = [], []
    with tempfile.TemporaryDirectory(prefix="gifview-animations-") as work:
        for name, what, sixteen, tools, maker in KINDS:
            missing = [t for t in tools if not have(t)]
            if maker is pillow_disposal and not pillow_ready():
                missing.append("Pillow")
            if missing:
                left_out.append((what, ", ".join(missing)))
                continue
            maker(os.path.join(folder, name), work)
            made.append((name, what, sixteen))
    return made, left_out
