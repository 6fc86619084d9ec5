#!/usr/bin/python3
"""The DOS program's low points of memory: for each amount of free conventional memory (as
MEM shows it, set exactly by REDIR2 /Ln), what GIFVIEW.COM does with a 320x200 and a
1024x768 256-colour picture, the 300-frame animation with a colour table in every frame and
a missing file. A coarse sweep in steps of 256 bytes, then each change of outcome again to
the paragraph. Not a test: it prints the least free memory with which

  - DOS loads the program (below it: DOS's own refusal);
  - the program starts (below it: "Not enough memory", status 1), and tries every name;
  - each picture is shown (below it: "Not enough memory for NAME", the run going on).

Usage: bench/dos/low_memory.py [BUILD_FOLDER] (default build; GIFVIEW.COM and REDIR2.COM built)."""

import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "dos"))
import dosbox_suite  # noqa: E402
from dosbox_batch import LEVELS, errorlevel_lines, write_batch  # noqa: E402

NAMES = ["P320.GIF", "P105.GIF", "ANIM.GIF", "NOFILE.GIF"]
LOW_KB, HIGH_KB = 18, 64


def outcome(suite, marks, tag, i):
    """What one run did: 'refused', or per name 'shown', 'short' or another message."""
    level = max((int(s[1:]) for n, s in marks if n == str(i)), default=-1)
    text = suite.read_text(f"{tag}{i}.TXT") or ""
    if level >= 2:
        return ("not loaded",)
    if level == 1:
        return ("refused",) if text == "Not enough memory\r\n" else ("status 1: " + text.strip(),)
    waits = (suite.read_text(f"K{tag}{i}.TXT") or "").strip()
    if waits != f"{len(NAMES):04d}":
        return (f"{waits} key waits",)
    result = []
    for name in NAMES[:-1]:
        result.append("short" if f"Not enough memory for {name}" in text else
                      "invalid" if f"Invalid file {name}" in text else "shown")
    return tuple(result)


def sweep(suite, paragraphs, tag):
    lines = ["@ECHO OFF"]
    for i, amount in enumerate(paragraphs):
        lines.append("IF EXIST K.TXT DEL K.TXT")
        lines.append(f"REDIR2.COM /K /L{amount} {tag}{i}.TXT GIFVIEW.COM {' '.join(NAMES)} < KSP.TXT")
        lines += errorlevel_lines(i, "R")
        lines.append(f"IF EXIST K.TXT COPY K.TXT K{tag}{i}.TXT > NUL")
    write_batch(suite.drive, "RUN.BAT", lines)
    suite.run_headless("svga_s3", "CALL RUN.BAT")
    levels = os.path.join(suite.drive, LEVELS)
    marks = set()
    if os.path.exists(levels):
        with open(levels) as f:
            marks = {tuple(line.split()) for line in f if line.strip()}
    return {amount: outcome(suite, marks, tag, i) for i, amount in enumerate(paragraphs)}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    suite = dosbox_suite.Suite(build)
    suite.work = os.path.join(suite.build, "bench-memory")
    suite.drive = os.path.join(suite.work, "c")
    suite.prepare()
    coarse = list(range(LOW_KB * 64, HIGH_KB * 64 + 1, 16))
    seen = sweep(suite, coarse, "C")
    changes = [a for a, b in zip(coarse, coarse[1:]) if seen[a] != seen[b]]
    fine = [p for a in changes for p in range(a + 1, a + 16)]
    if fine:
        seen.update(sweep(suite, fine, "F"))
    amounts = sorted(seen)
    print(f"GIFVIEW.COM: {os.path.getsize(os.path.join(suite.drive, 'GIFVIEW.COM'))} bytes")
    loads = next((a for a in amounts if seen[a] != ("not loaded",)), None)
    start = next((a for a in amounts if seen[a] not in (("refused",), ("not loaded",))), None)
    tries = next((a for a in amounts if all(seen[b] != ("refused",) and "key waits" not in seen[b][0]
                                            for b in amounts if b >= a)), None)
    report = [("DOS loads it", loads), ("starts", start), ("tries every name", tries)]
    def shown(amount, k):
        return len(seen[amount]) > k and seen[amount][k] == "shown"
    for k, name in enumerate(NAMES[:-1]):
        report.append((f"shows {name}", next((a for a in amounts
                                              if all(shown(b, k) for b in amounts if b >= a)), None)))
    for what, amount in report:
        print(f"{what}: " + (f"{amount} paragraphs ({amount * 16} bytes, {amount * 16 / 1024:.2f} KB)"
                             if amount is not None else "not within the sweep"))
    odd = sorted({o for o in seen.values() if any(x not in ("not loaded", "refused", "shown", "short") for x in o)})
    for o in odd:
        print("unexpected outcome:", o)
    shutil.rmtree(suite.work, ignore_errors=True)
    return 1 if odd else 0


if __name__ == "__main__":
    sys.exit(main())
