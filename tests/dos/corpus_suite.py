#!/usr/bin/python3
"""Every file of the shared GIF corpus through GIFVIEW.COM in DOSBox, headless.

Each file is copied under a short name (F\\0001.GIF, ...) and run once through REDIR2.COM,
which writes the error stream to a file; the exit status is read by IF ERRORLEVEL in the batch
file; keys come from a redirected input, so every key wait answers at once. Many files share
one DOSBox start, and a few DOSBox runs go on at once. A watchdog kills a DOSBox whose batch
has not moved on for a while: the file it was on counts as hanging, and the batch goes on
after it in a new DOSBox. A DOSBox that ends before its batch does counts as a crash.

For each file the check is: it ends by itself, the exit status is 0, and the error stream
holds "Invalid file NAME" or nothing. When the Linux program's outcomes are there
(tests/corpus/outcomes.tsv: file, outcome, mode; another file through GIFVIEW_LINUX_OUTCOMES),
whether a message came must agree with them.

Usage: corpus_suite.py BUILD_FOLDER CORPUS_FOLDER. Results: BUILD_FOLDER/dos-corpus/results.tsv."""

import csv
import os
import shutil
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from dosbox_batch import LEVELS, errorlevel_lines, write_batch, write_config  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
LINUX_OUTCOMES = os.environ.get("GIFVIEW_LINUX_OUTCOMES",
                                os.path.join(ROOT, "tests", "corpus", "outcomes.tsv"))

STALL_S = 60          # a batch that has not moved on for this long is stuck
RUN_LIMIT_S = 1200    # one DOSBox start, at the very most
DOSBOX_RUNS_AT_ONCE = 4
KEYS = b" " * 16      # DOSBox repeats the last byte of a redirected input past its end


def corpus_files(corpus):
    found = []
    for folder, _, names in os.walk(corpus):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), corpus)
            if path != "MANIFEST.tsv":
                found.append(path)
    return sorted(found)


def picture_size(path):
    """Width and height the viewer works with: the logical screen, widened to the first
    image's extent. None when the file is not that far a GIF."""
    try:
        data = open(path, "rb").read(1 << 20)
        if data[:3] != b"GIF" or len(data) < 13:
            return None
        width, height, flags = struct.unpack_from("<HHB", data, 6)
        at = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
        while at < len(data):
            kind = data[at]
            if kind == 0x2C and at + 10 <= len(data):
                left, top, w, h = struct.unpack_from("<HHHH", data, at + 1)
                return max(width, left + w), max(height, top + h)
            if kind != 0x21:
                break
            at += 2
            while at < len(data) and data[at]:
                at += data[at] + 1
            at += 1
        return width, height
    except OSError:
        return None


class Batch:
    """One folder, one DOSBox at a time, a list of file numbers run in order."""

    def __init__(self, work, build, corpus, files, numbers):
        self.work = work
        self.drive = os.path.join(work, "c")
        self.files = files
        self.numbers = numbers
        self.results = {}  # number: (status, message) or a string for a hang or crash
        shutil.rmtree(work, ignore_errors=True)
        for folder in ("F", "E", "home"):
            os.makedirs(os.path.join(self.drive if folder != "home" else work, folder))
        for name in ("GIFVIEW.COM", "REDIR2.COM"):
            shutil.copy(os.path.join(build, "dos", name), self.drive)
        with open(os.path.join(self.drive, "KEYS.TXT"), "wb") as f:
            f.write(KEYS)
        for n in numbers:
            shutil.copy(os.path.join(corpus, files[n]), os.path.join(self.drive, "F", f"{n:04d}.GIF"))

    def config(self):
        return write_config(os.path.join(self.work, "corpus.conf"), self.drive, "svga_s3", "CALL RUN.BAT",
                            "core=dynamic\ncycles=max")

    def levels(self):
        path = os.path.join(self.drive, LEVELS)
        marks = {}
        if os.path.exists(path):
            for line in open(path, errors="replace"):
                words = line.split()
                if len(words) == 2 and words[0].isdigit():
                    marks.setdefault(int(words[0]), set()).add(words[1])
        return marks

    def run_once(self, todo):
        lines = ["@ECHO OFF"]
        for n in todo:
            lines.append(f"REDIR2.COM E\\{n:04d}.TXT GIFVIEW.COM F\\{n:04d}.GIF < KEYS.TXT")
            lines += errorlevel_lines(n)
        write_batch(self.drive, "RUN.BAT", lines)
        levels = os.path.join(self.drive, LEVELS)
        # Dummy audio too: PulseAudio would leave a folder in the temporary folder.
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=os.path.join(self.work, "home"))
        with open(os.path.join(self.work, "dosbox.log"), "ab") as log:
            proc = subprocess.Popen(["dosbox", "-conf", self.config()], env=env,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        started = last_move = time.monotonic()
        size = -1
        killed = False
        while proc.poll() is None:
            time.sleep(0.2)
            now = time.monotonic()
            grown = os.path.getsize(levels) if os.path.exists(levels) else 0
            if grown != size:
                size, last_move = grown, now
            if now - last_move > STALL_S or now - started > RUN_LIMIT_S:
                proc.kill()
                killed = True
                break
        proc.wait()
        marks = self.levels()
        for n in todo:
            if n not in marks:
                self.results[n] = "hang (killed by the watchdog)" if killed else \
                    "crash (DOSBox ended in the middle of the batch)"
                return todo[todo.index(n) + 1:]
            got = marks[n]
            status = "0" if got == {"0"} else "1" if got == {"1"} else \
                "2 or more" if got == {"1", "2"} else "unclear " + "".join(sorted(got))
            path = os.path.join(self.drive, "E", f"{n:04d}.TXT")
            message = open(path, "rb").read().decode("latin-1") if os.path.exists(path) else None
            self.results[n] = (status, message)
        return []

    def run(self):
        todo = list(self.numbers)
        while todo:
            todo = self.run_once(todo)


def linux_outcomes():
    if not os.path.exists(LINUX_OUTCOMES):
        return None
    outcomes = {}
    with open(LINUX_OUTCOMES, newline="") as f:
        for row in csv.reader(f, delimiter="\t"):
            if len(row) >= 2 and row[0] not in ("file", "path") and not row[0].startswith("#"):
                outcomes[row[0]] = (row[1], row[2] if len(row) > 2 else "")
    return outcomes


def manifest_complete(corpus):
    """The files the corpus's MANIFEST.tsv gives as read by giflib without error."""
    path = os.path.join(corpus, "MANIFEST.tsv")
    if not os.path.exists(path):
        return set()
    with open(path, newline="") as f:
        return {row["file"] for row in csv.DictReader(f, delimiter="\t")
                if row.get("giflib") == "ok"}


def linux_has_message(outcome):
    return "invalid" in outcome.lower()


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    corpus = os.path.abspath(sys.argv[2])
    work = os.path.join(build, "dos-corpus")
    shutil.rmtree(work, ignore_errors=True)
    files = corpus_files(corpus)
    numbers = list(range(1, len(files) + 1))
    files = dict(zip(numbers, files))
    ways = max(1, min(DOSBOX_RUNS_AT_ONCE, os.cpu_count() or 1))
    # Big files spread over all batches, so that the batches end at about the same time.
    order = sorted(numbers, key=lambda n: -os.path.getsize(os.path.join(corpus, files[n])))
    batches = [Batch(os.path.join(work, f"batch{k}"), build, corpus, files,
                     sorted(order[k::ways])) for k in range(ways)]
    started = time.monotonic()
    threads = [threading.Thread(target=b.run) for b in batches]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    seconds = time.monotonic() - started

    results = {}
    for b in batches:
        results.update(b.results)
    linux = linux_outcomes()
    problems, differences = [], []
    counts = {}
    rows = []
    for n in numbers:
        name = files[n]
        result = results.get(n, "not run")
        size = picture_size(os.path.join(corpus, name))
        length = os.path.getsize(os.path.join(corpus, name))
        if isinstance(result, str):
            outcome, status, message = result.split(" ")[0], "-", ""
            problems.append(f"{name}: {result}")
        else:
            status, message = result
            invalid = f"Invalid file F\\{n:04d}.GIF\r\n"
            if message is None:
                outcome = "no error-stream file"
                problems.append(f"{name}: REDIR2 wrote no error-stream file")
            elif message == "":
                outcome = "shown"
            elif message == invalid:
                outcome = "invalid"
            else:
                outcome = "other message"
                problems.append(f"{name}: message {message!r}")
            if status != "0":
                problems.append(f"{name}: exit status {status}, expected 0")
        counts[outcome] = counts.get(outcome, 0) + 1
        linux_outcome, linux_mode = linux.get(name, ("", "")) if linux else ("", "")
        if linux and name in linux and outcome in ("shown", "invalid"):
            if linux_has_message(linux_outcome) != (outcome == "invalid"):
                differences.append(f"{name}: DOS {outcome}, Linux {linux_outcome} ({linux_mode})")
        rows.append((name, f"{n:04d}.GIF", outcome, status,
                     (message or "").strip(), f"{size[0]}x{size[1]}" if size else "-", length,
                     linux_outcome, linux_mode))
    with open(os.path.join(work, "results.tsv"), "w") as f:
        f.write("file\tdos_name\toutcome\tstatus\tmessage\tpicture\tbytes\tlinux_outcome\tlinux_mode\n")
        for row in rows:
            f.write("\t".join(str(v) for v in row) + "\n")

    print(f"{len(numbers)} files in {len(batches)} DOSBox batches at once, {seconds:.0f} s")
    print("DOS outcomes: " + ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))
    shown = [r for r in rows if r[2] == "shown" and r[5] != "-"]

    def pixels(r):
        w, h = r[5].split("x")
        return int(w) * int(h)

    # By the picture's size a file that breaks off after its first rows counts too; the
    # corpus's manifest tells which files giflib reads to their end.
    whole = manifest_complete(corpus)
    for measure, key in (("pixels", pixels), ("bytes", lambda r: r[6])):
        for label, among in (("", shown), (", read to the end", [r for r in shown if r[0] in whole])):
            largest = sorted(among, key=key, reverse=True)[:3]
            if largest:
                print(f"largest shown by {measure}{label}: " +
                      "; ".join(f"{r[0]} ({r[5]}, {r[6]} bytes)" for r in largest))
    if linux is None:
        print("no Linux outcomes (tests/corpus/outcomes.tsv): DOS and Linux not compared")
    else:
        missing = [files[n] for n in numbers if files[n] not in linux]
        print(f"compared with {len(numbers) - len(missing)} Linux outcomes "
              f"({len(missing)} files without one); {len(differences)} differ")
    for line in problems:
        print(f"FAIL {line}")
    for line in differences:
        print(f"DIFFERENT {line}")
    print(f"results: {os.path.join(work, 'results.tsv')}")
    return 1 if problems or differences else 0


if __name__ == "__main__":
    sys.exit(main())
