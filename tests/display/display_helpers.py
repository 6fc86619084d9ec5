"""What the window and terminal tests share: running the program with a deadline, reading
its trace and snapshots, pictures as RGB arrays through ImageMagick."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE


def skip_unless(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print("skipped: missing " + ", ".join(missing))
        sys.exit(SKIP)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, condition, seconds=20.0):
    """Polls condition until it gives something true; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        got = condition()
        if got:
            return got
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def trace_lines(path):
    return [line for line in read_text(path).splitlines() if line]


def keys_in(trace):
    return [int(line.split()[1]) for line in trace if line.startswith("key ")]


def waits_in(trace):
    return [line for line in trace if line.startswith("wait ")]


def has_wait(trace_path, ordinal):
    return any(line.startswith("wait %d " % ordinal) for line in trace_lines(trace_path))


def fit_four_by_three(width, height, dot_aspect=1.0):
    """Where a 4:3 picture lies in an area of width x height dots, as the program places it."""
    height_for_width = width * 3.0 / 4.0 / dot_aspect
    w, h = width, height
    if height_for_width <= height:
        h = int(height_for_width + 0.5)
    else:
        w = int(height * dot_aspect * 4.0 / 3.0 + 0.5)
    w, h = max(1, min(w, width)), max(1, min(h, height))
    return (width - w) // 2, (height - h) // 2, w, h


class Picture:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


def picture(path, *operations):
    """An image file, after ImageMagick operations such as -crop, as RGB."""
    out = subprocess.run(["convert", path, *operations, "-depth", "8", "ppm:-"], check=True,
                         stdout=subprocess.PIPE, timeout=30).stdout
    # P6, width, height, maximum, each followed by one whitespace byte.
    fields, at = [], 0
    while len(fields) < 4:
        while out[at:at + 1].isspace():
            at += 1
        start = at
        while not out[at:at + 1].isspace():
            at += 1
        fields.append(out[start:at])
    width, height = int(fields[1]), int(fields[2])
    return Picture(width, height, out[at + 1:at + 1 + width * height * 3])


def differing(a, b, tolerance=40):
    """The share of pixels of two pictures of one size that differ by more than tolerance."""
    check(a.width == b.width and a.height == b.height,
          "sizes differ: %dx%d and %dx%d" % (a.width, a.height, b.width, b.height))
    bad = 0
    for i in range(0, len(a.data), 3):
        if max(abs(a.data[i + c] - b.data[i + c]) for c in range(3)) > tolerance:
            bad += 1
    return bad / float(a.width * a.height)


class Run:
    """The program in the background, never outliving the test."""

    def __init__(self, gifview, files, environment, folder, without=()):
        self.folder = folder
        self.snapshots = os.path.join(folder, "snapshots")
        os.makedirs(self.snapshots, exist_ok=True)
        self.trace = os.path.join(folder, "trace.txt")
        self.stderr_path = os.path.join(folder, "stderr.txt")
        env = dict(os.environ)
        env.update({"GIFVIEW_SNAPSHOTS": self.snapshots, "GIFVIEW_TRACE": self.trace,
                    "ASAN_OPTIONS": "detect_leaks=0"})
        for name in ("GIFVIEW_KEYS",) + tuple(without):
            env.pop(name, None)
        env.update(environment)
        self.stderr = open(self.stderr_path, "w")
        self.process = subprocess.Popen([gifview] + files, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)

    def snapshot(self, ordinal):
        return os.path.join(self.snapshots, "%04d.png" % ordinal)

    def wait_exit(self, seconds=20):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr.close()


def run_cases(cases):
    """Runs each case (name, function taking a scratch folder); prints one line per case."""
    failed = 0
    for name, case in cases:
        folder = tempfile.mkdtemp(prefix="gifview-display-")
        try:
            case(folder)
            print("passed: " + name)
        except Failure as failure:
            failed += 1
            print("FAILED: %s: %s" % (name, failure))
            for what, file in (("error output", "stderr.txt"), ("trace", "trace.txt")):
                path = os.path.join(folder, file)
                if os.path.exists(path):
                    with open(path) as text:
                        print("  the program's %s: %s" % (what, text.read().strip()[-500:]))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if failed else 0
