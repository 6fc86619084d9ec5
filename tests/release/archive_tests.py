#!/usr/bin/env python3
"""The DOS release archive, build/dos/GIFVIEW.ZIP: its entries, the texts' form as DOS shows
them, and tools/dos/make_release.py's refusals and sameness.

    archive_tests.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile

SKIP = 77
source, build = sys.argv[1:3]
dos = os.path.join(build, "dos")
archive = os.path.join(dos, "GIFVIEW.ZIP")
maker = os.path.join(source, "tools", "dos", "make_release.py")
ENTRIES = ["GIFVIEW.COM", "GIFVIEW.TXT", "FILE_ID.DIZ", "VBECARD.COM"]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def text_form(name, data, most_lines, widest):
    """A text as TYPE and EDIT show it: ASCII, CR LF after every line, no tab, none too wide."""
    check(all(0x20 <= b <= 0x7E or b in (0x0D, 0x0A) for b in data), f"{name}: bytes other than ASCII")
    check(data.endswith(b"\r\n"), f"{name}: the last line has no CR LF")
    check(data.count(b"\n") == data.count(b"\r\n") and data.count(b"\r") == data.count(b"\r\n"),
          f"{name}: line ends other than CR LF")
    lines = data.decode("ascii", "replace").split("\r\n")[:-1]
    long = [n for n, line in enumerate(lines, 1) if len(line) > widest]
    check(not long, f"{name}: lines {long} are wider than {widest}")
    if most_lines:
        check(len(lines) <= most_lines, f"{name}: {len(lines)} lines, more than {most_lines}")


def archive_entries():
    with zipfile.ZipFile(archive) as z:
        check(z.testzip() is None, "the archive fails its own check")
        infos = z.infolist()
        check([i.filename for i in infos] == ENTRIES, f"entries {[i.filename for i in infos]}")
        for info in infos:
            check(re.fullmatch(r"[A-Z0-9_]{1,8}\.[A-Z0-9_]{1,3}", info.filename) is not None,
                  f"{info.filename}: no upper-case 8.3 name")
            check(info.create_system == 0 and info.external_attr == 0x20,
                  f"{info.filename}: not marked as a plain DOS file")
            check(info.compress_type in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED),
                  f"{info.filename}: a method old unzip programs lack")
        data = {i.filename: z.read(i) for i in infos}
    for name in ("GIFVIEW.COM", "VBECARD.COM"):
        with open(os.path.join(dos, name), "rb") as f:
            check(data.get(name) == f.read(), f"{name} is not the built one")
    text_form("GIFVIEW.TXT", data.get("GIFVIEW.TXT", b""), None, 79)
    text_form("FILE_ID.DIZ", data.get("FILE_ID.DIZ", b""), 10, 45)
    manual = data.get("GIFVIEW.TXT", b"").decode("ascii", "replace")
    for needed in ("VBECARD > CARD.PRO", "No GIF files specified", "Unknown option - x",
                   "VGA or 256K color EGA adapter required", "80386 or later processor required",
                   "Not enough memory", "Cannot open file", "Invalid file", "exit status",
                   "Memory", "Trans-", "Disposal", "No VGA or EGA adapter found"):
        check(needed in manual, f"GIFVIEW.TXT does not mention {needed!r}")


def make(folder, files, name="OUT.ZIP", date="1700000000"):
    out = os.path.join(folder, name)
    done = subprocess.run([sys.executable, maker, out] + files, capture_output=True, text=True,
                          env=dict(os.environ, SOURCE_DATE_EPOCH=date), timeout=60)
    return done, out


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    return path


# Text or name, and the words of make_release.py's refusal.
REFUSALS = [
    ("A.TXT", b"caf\xe9\n", "printable ASCII"),
    ("A.TXT", b"a\tb\n", "printable ASCII"),
    ("A.TXT", b"x" * 80 + b"\n", "line 1 is 80 characters long, more than 79"),
    ("A.TXT", b"no line end", "does not end with a line end"),
    ("A.TXT", b"blank \n", "line 1 ends in blanks"),
    ("FILE_ID.DIZ", b"x\n" * 11, "has 11 lines, more than 10"),
    ("FILE_ID.DIZ", b"y" * 46 + b"\n", "more than 45"),
    ("lower.txt", b"a\n", "no upper-case 8.3 name"),
    ("LONGNAME9.TXT", b"a\n", "no upper-case 8.3 name"),
]


def refusals(folder):
    for name, data, words in REFUSALS:
        path = write(folder, name, data)
        done, out = make(folder, [path])
        check(done.returncode != 0 and words in done.stderr and not os.path.exists(out),
              f"{name} {data[:20]!r}: status {done.returncode}, {done.stderr.strip()!r}")
        os.remove(path)


def sameness(folder):
    """The same files give the same bytes, whenever and wherever they are packed."""
    files = [os.path.join(dos, "GIFVIEW.COM"), os.path.join(source, "doc", "dos", "GIFVIEW.TXT")]
    first, a = make(folder, files, "A.ZIP")
    os.utime(files[1])
    second, b = make(folder, files, "B.ZIP")
    check(first.returncode == 0 and second.returncode == 0, f"make_release.py: {first.stderr}{second.stderr}")
    check(open(a, "rb").read() == open(b, "rb").read(), "two packings of the same files differ")
    with zipfile.ZipFile(a) as z:
        check(z.infolist()[0].date_time == (2023, 11, 14, 22, 13, 20),
              f"dated {z.infolist()[0].date_time}, not SOURCE_DATE_EPOCH's")


def main():
    if not os.path.exists(archive):
        print(f"skipped: {archive} was not built (no DOS build)")
        return SKIP
    archive_entries()
    with tempfile.TemporaryDirectory(prefix="gifview-release-") as folder:
        refusals(folder)
        sameness(folder)
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failures, archive of {os.path.getsize(archive)} bytes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
