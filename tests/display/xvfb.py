"""A private X server for the tests and benchmarks that need a screen."""
import os
import select
import subprocess
import tempfile
import time


def start_xvfb(screen):
    """An Xvfb with one screen of `screen` (WIDTHxHEIGHTxDEPTH): the server and its display
    name, which comes back on a pipe once it is ready; None when it did not start."""
    read_end, write_end = os.pipe()
    # The server's own messages are kept for a failure to show.
    log = tempfile.NamedTemporaryFile(prefix="gifview-xvfb-", suffix=".log", delete=False)
    # -noreset: by default the server starts again whenever its last client leaves, and a
    # program that connects in that moment is turned away.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                               "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                              stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    log.close()
    server.log_path = log.name
    os.close(write_end)
    # The number and its newline come in two writes; the pipe stays open until both are read,
    # since the server gives up when its second write finds no reader.
    number = b""
    deadline = time.monotonic() + 15
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([read_end], [], [], left)[0]:
            break
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.endswith(b"\n"):
        stop_xvfb(server)
        return None
    return server, ":" + number.decode().strip()


def stop_xvfb(server):
    # SIGTERM rather than SIGKILL, so that the server removes its socket and lock file.
    server.terminate()
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()
    os.unlink(server.log_path)


def xvfb_messages(server):
    with open(server.log_path, errors="replace") as log:
        return " | ".join(line.strip() for line in log if line.strip())[-600:]
