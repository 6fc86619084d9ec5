#!/usr/bin/env python3
"""Writes the DOS release archive: make_release.py ARCHIVE FILE...

Each file goes in under its own name, which must be an upper-case 8.3 name. Text files (.TXT,
.DIZ) are kept in the source tree with Unix line ends and go in with DOS ones; they must be
plain ASCII without tabs, lines of at most 79 columns, so that TYPE and EDIT show them as
written, and FILE_ID.DIZ at most 10 lines of 45, as archive sites expect.

The archive is the same, byte for byte, for the same files: fixed order, every entry dated
SOURCE_DATE_EPOCH when set, else the last commit's date, else 1 January 2026 (DOS keeps local
time with two-second steps), and marked as made on DOS, with DOS's attributes of a plain file."""
import os
import re
import subprocess
import sys
import time
import zipfile

NAME_83 = re.compile(r"^[A-Z0-9_\-]{1,8}(\.[A-Z0-9_\-]{1,3})?$")
TEXT_LIMITS = {".TXT": (None, 79), ".DIZ": (10, 45)}
FALLBACK_DATE = (2026, 1, 1, 0, 0, 0)
MSDOS = 0
ARCHIVE_ATTRIBUTE = 0x20  # DOS's "changed since the last backup", as DOS packers set it


def archive_date(source_dir):
    stamp = os.environ.get("SOURCE_DATE_EPOCH")
    if not stamp:
        try:
            stamp = subprocess.run(["git", "-C", source_dir, "log", "-1", "--format=%ct"],
                                   capture_output=True, text=True, timeout=30).stdout.strip()
        except (OSError, subprocess.SubprocessError):
            stamp = ""
    if not stamp.isdigit():
        return FALLBACK_DATE
    moment = time.gmtime(int(stamp))
    return moment[:5] + (moment.tm_sec // 2 * 2,)


def text_problems(name, data):
    """Why a text file cannot go in as it is: a list of reasons, empty when it can."""
    lines_limit, width = TEXT_LIMITS[os.path.splitext(name)[1]]
    problems = []
    if any(b > 0x7E or (b < 0x20 and b != 0x0A) for b in data):
        problems.append("holds bytes other than printable ASCII and line ends")
    if not data.endswith(b"\n"):
        problems.append("does not end with a line end")
    lines = data.decode("latin-1").split("\n")[:-1]
    for number, line in enumerate(lines, start=1):
        if len(line) > width:
            problems.append(f"line {number} is {len(line)} characters long, more than {width}")
        if line != line.rstrip():
            problems.append(f"line {number} ends in blanks")
    if lines_limit is not None and len(lines) > lines_limit:
        problems.append(f"has {len(lines)} lines, more than {lines_limit}")
    return problems


def entry_data(path):
    name = os.path.basename(path)
    if not NAME_83.match(name):
        sys.exit(f"make_release.py: {name} is no upper-case 8.3 name")
    with open(path, "rb") as f:
        data = f.read()
    if os.path.splitext(name)[1] in TEXT_LIMITS:
        problems = text_problems(name, data)
        if problems:
            sys.exit(f"make_release.py: {path}: " + "; ".join(problems))
        data = data.replace(b"\n", b"\r\n")
    return name, data


def main():
    archive, files = sys.argv[1], sys.argv[2:]
    source_dir = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    date = archive_date(source_dir)
    partial = archive + ".part"
    with zipfile.ZipFile(partial, "w") as z:
        for path in files:
            name, data = entry_data(path)
            info = zipfile.ZipInfo(name, date)
            info.create_system = MSDOS
            info.external_attr = ARCHIVE_ATTRIBUTE
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data, compresslevel=9)
    os.replace(partial, archive)


if __name__ == "__main__":
    main()
