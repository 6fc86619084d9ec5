#!/usr/bin/python3
"""The web page (build/web, from `cmake --build build --target web`) in Debian's headless
Chromium, driven over the DevTools protocol on a pipe. A static server on this machine serves
the page and a few pictures beside it. Each picture's canvas must equal the Linux program's
snapshot of the same file on the S3 model, pixel for pixel:

- named in the address (index.html?gif=NAME), then a space ends the program, the page offers
  to run again, and running again shows the picture again;
- dropped on the page (a drop event with a file);
- picked with the file chooser.

A start in which the emulator gives no frame (a known fault of its WebAssembly build, made here
by a script that drops the frames) gets a message and the offer to run again, which then
works. A picture wider than 800 pixels gets the page's notice, with the archive's link; a bad or
missing name in the address gets a message. Every request must go to the local server. The
test prints the bytes served and the time to the first picture.

Usage: page_test.py BUILD_FOLDER. Chromium is `chromium` on the PATH, or GIFVIEW_CHROMIUM.
Exits 77 (skipped) with a line saying why where Chromium is missing."""

import base64
import functools
import http.server
import io
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
sys.path.insert(0, os.path.join(HERE, "..", "dosx"))
import make_pictures  # noqa: E402
from dosx_suite import compare  # noqa: E402

SKIP = 77
PICTURE_TIMEOUT_S = 60
STATE_TIMEOUT_S = 25
CALL_TIMEOUT_S = 30

# Run in the page before its own scripts: while window.dropFrames is true, each emulator the
# page starts passes it no frames, as a start that fails at once.
DROP_FRAMES = """(() => {
    let real;
    window.dropFrames = true;
    Object.defineProperty(window, "emulators", {configurable: true, get: () => real, set(value) {
        real = value;
        for (const name of ["dosboxDirect", "dosboxXDirect"]) {
            const start = value[name].bind(value);
            value[name] = async (...args) => {
                const ci = await start(...args);
                if (!window.dropFrames) return ci;
                const events = ci.events();
                const quiet = new Proxy(events, {get: (target, key) => key === "onFrame" ? () => {} :
                    typeof target[key] === "function" ? target[key].bind(target) : target[key]});
                ci.events = () => quiet;
                return ci;
            };
        }
    }});
})();"""


def find_chromium():
    named = os.environ.get("GIFVIEW_CHROMIUM")
    if named:
        return named if os.access(named, os.X_OK) else None
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    return None


class Server:
    """A static server of one folder on 127.0.0.1, counting the bytes of its answers."""

    def __init__(self, folder):
        self.sent = {}
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                                  **{".wasm": "application/wasm", ".js": "text/javascript"})

            def copyfile(self, source, destination):
                data = source.read()
                destination.write(data)
                server.sent.setdefault(self.path.split("?")[0], len(data))

            def log_message(self, *arguments):
                pass

        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.origin = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """Headless Chromium with the DevTools protocol on file descriptors 3 and 4: JSON messages,
    each ended by a NUL byte."""

    def __init__(self, chromium, profile):
        to_chromium_r, self.to_chromium = os.pipe()
        self.from_chromium, from_chromium_w = os.pipe()

        def descriptors():
            os.dup2(to_chromium_r, 3)
            os.dup2(from_chromium_w, 4)

        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--mute-audio", f"--user-data-dir={profile}", "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.log = open(os.path.join(profile, "..", "chromium.log"), "wb")
        # Chromium's singleton socket goes into TMPDIR: the scratch folder, removed after.
        self.proc = subprocess.Popen([chromium] + flags + ["about:blank"], preexec_fn=descriptors,
                                     pass_fds=(3, 4), stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=self.log, env=dict(os.environ, TMPDIR=os.path.dirname(profile)))
        os.close(to_chromium_r)
        os.close(from_chromium_w)
        self.next_id = 0
        self.answers = {}
        self.events = queue.Queue()
        self.seen = []
        self.lock = threading.Condition()
        threading.Thread(target=self.read, daemon=True).start()
        self.session = None

    def read(self):
        pending = b""
        while True:
            chunk = os.read(self.from_chromium, 1 << 16)
            if not chunk:
                break
            pending += chunk
            *messages, pending = pending.split(b"\0")
            for raw in messages:
                message = json.loads(raw)
                if "id" in message:
                    with self.lock:
                        self.answers[message["id"]] = message
                        self.lock.notify_all()
                else:
                    self.seen.append(message)
        with self.lock:
            self.answers[None] = {"error": {"message": "Chromium closed its pipe"}}
            self.lock.notify_all()

    def call(self, method, params=None, session=True):
        self.next_id += 1
        mine = self.next_id
        message = {"id": mine, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_chromium, json.dumps(message).encode() + b"\0")
        with self.lock:
            if not self.lock.wait_for(lambda: mine in self.answers or None in self.answers,
                                      CALL_TIMEOUT_S):
                raise RuntimeError(f"no answer to {method} in {CALL_TIMEOUT_S} s")
            answer = self.answers.pop(mine, None) or self.answers[None]
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def open_page(self):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Network", "DOM"):
            self.call(f"{domain}.enable")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise RuntimeError(f"{expression[:60]}: {details.get('text')} "
                               f"{details.get('exception', {}).get('description', '')[:300]}")
        return result["result"].get("value")

    def console(self):
        """What the page said on its console, and its uncaught errors."""
        said = []
        for m in self.seen:
            if m.get("method") == "Runtime.consoleAPICalled":
                said.append(" ".join(str(a.get("value", a.get("description", ""))) for a in m["params"]["args"]))
            elif m.get("method") == "Runtime.exceptionThrown":
                said.append(m["params"]["exceptionDetails"].get("text", "") + " " +
                            str(m["params"]["exceptionDetails"].get("exception", {}).get("description", "")))
        return said

    def requests(self):
        return [m["params"]["request"]["url"] for m in self.seen
                if m.get("method") == "Network.requestWillBeSent"]

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_chromium)
        self.log.close()


class PageTest:
    def __init__(self, build, browser, server, served):
        self.build = build
        self.browser = browser
        self.server = server
        self.served = served
        self.failed = 0
        self.snapshots = {}

    def check(self, name, problem):
        if problem:
            self.failed += 1
            print(f"FAIL page {name}: {problem}", flush=True)
        else:
            print(f"PASS page {name}", flush=True)

    def snapshot(self, picture):
        """The Linux program's snapshot of the picture on the S3 model, the page's machine."""
        if picture not in self.snapshots:
            folder = os.path.join(self.served, "..", "linux-" + picture)
            os.makedirs(folder)
            env = dict(os.environ, GIFVIEW_ADAPTER="svga", GIFVIEW_SNAPSHOTS=folder,
                       GIFVIEW_KEYS="space", GIFVIEW_DISPLAY="none")
            subprocess.run([os.path.join(self.build, "gifview"), picture], cwd=self.served, env=env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
            path = os.path.join(folder, "0001.png")
            self.snapshots[picture] = Image.open(path).convert("RGB") if os.path.exists(path) else None
        return self.snapshots[picture]

    def state(self):
        """The page's state as JSON text; "null" while a page loads."""
        return self.browser.evaluate(
            "typeof gifview === 'undefined' ? 'null' : JSON.stringify({state: gifview.state, frames: gifview.frames, picture: gifview.picture,"
            " status: document.getElementById('status').textContent,"
            " notice: document.getElementById('notice').innerHTML,"
            " again: !document.getElementById('again').hidden})")

    def canvas(self):
        data = self.browser.evaluate("document.getElementById('screen').toDataURL('image/png')")
        return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")

    def await_picture(self, picture):
        """Waits until the canvas equals the snapshot; gives (problem or None, seconds)."""
        expected = self.snapshot(picture)
        if expected is None:
            return "the Linux program wrote no snapshot", 0
        started = time.monotonic()
        problem = "no frame"
        while time.monotonic() - started < PICTURE_TIMEOUT_S:
            problem = compare(self.canvas(), expected)
            if problem is None:
                return None, time.monotonic() - started
            time.sleep(0.2)
        return f"{problem}; the page: {self.state()}; its console: {self.browser.console()[-5:]}", 0

    def await_state(self, wanted):
        started = time.monotonic()
        while time.monotonic() - started < STATE_TIMEOUT_S:
            seen = json.loads(self.state())
            if seen and seen["state"] == wanted:
                return seen
            time.sleep(0.1)
        return None

    def navigate(self, query):
        """Opens the page, and waits until its script has run."""
        url = f"{self.server.origin}/index.html{query}"
        self.browser.call("Page.navigate", {"url": url})
        started = time.monotonic()
        while time.monotonic() - started < STATE_TIMEOUT_S:
            try:
                loaded = self.browser.evaluate(f"location.href === {json.dumps(url)} && document.readyState === 'complete'"
                                               " && typeof gifview !== 'undefined'")
            except RuntimeError:  # the old page's context is gone, the new one not there yet
                loaded = False
            if loaded:
                return
            time.sleep(0.05)
        raise RuntimeError(f"{url} did not load in {STATE_TIMEOUT_S} s")

    def press_space(self):
        for kind in ("keyDown", "keyUp"):
            self.browser.call("Input.dispatchKeyEvent", {"type": kind, "code": "Space", "key": " ",
                                                         "windowsVirtualKeyCode": 32})

    def end_and_run_again(self, picture):
        self.press_space()
        seen = self.await_state("ended")
        self.check("a key ends the program and the page offers to run again",
                   None if seen and seen["again"] else f"the page: {self.state()}")
        self.browser.evaluate("document.getElementById('again').click()")
        problem, _ = self.await_picture(picture)
        self.check(f"run again shows {picture} again", problem)

    def start_that_fails(self):
        script = self.browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": DROP_FRAMES})
        self.navigate("?gif=P16B.GIF")
        self.browser.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script["identifier"]})
        seen = self.await_state("failed")
        self.check("a start without a frame is said, and running again is offered",
                   None if seen and "did not start" in seen["status"] and seen["again"] else
                   f"the page: {self.state()}")
        self.browser.evaluate("window.dropFrames = false; document.getElementById('again').click()")
        problem, _ = self.await_picture("P16B.GIF")
        self.check("running again after a failed start shows P16B.GIF", problem)

    def run(self):
        for picture in ("P320.GIF", "P16B.GIF", "P103.GIF"):
            self.snapshot(picture)
        started = time.monotonic()
        self.navigate("?gif=P320.GIF")
        problem, seconds = self.await_picture("P320.GIF")
        self.check("P320.GIF named in the address", problem)
        if problem is None:
            print(f"(the first picture came {time.monotonic() - started:.1f} s after the page was asked for)")
        self.end_and_run_again("P320.GIF")

        self.browser.evaluate("""(async () => {
            const bytes = await (await fetch('P16B.GIF')).arrayBuffer();
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], 'P16B.GIF', {type: 'image/gif'}));
            document.getElementById('drop').dispatchEvent(
                new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
        })()""")
        problem, _ = self.await_picture("P16B.GIF")
        self.check("P16B.GIF dropped on the page", problem)

        document = self.browser.call("DOM.getDocument")["root"]["nodeId"]
        chooser = self.browser.call("DOM.querySelector", {"nodeId": document, "selector": "#chooser"})["nodeId"]
        self.browser.call("DOM.setFileInputFiles", {"nodeId": chooser,
                                                    "files": [os.path.join(self.served, "P103.GIF")]})
        problem, _ = self.await_picture("P103.GIF")
        self.check("P103.GIF (800x600) picked with the file chooser", problem)

        self.start_that_fails()

        self.navigate("?gif=P105.GIF")
        seen = self.await_state("too large")
        self.check("a picture wider than 800 pixels is refused with the notice",
                   None if seen and "800x600" in seen["notice"] and 'href="GIFVIEW.ZIP"' in seen["notice"]
                   and "gifview" in seen["notice"] else f"the page: {self.state()}")
        self.navigate("?gif=NOFILE.GIF")
        seen = self.await_state("failed")
        self.check("a missing file named in the address",
                   None if seen and seen["status"] == "NOFILE.GIF could not be loaded (HTTP 404)." else
                   f"the page: {self.state()}")
        self.navigate("?gif=..%2Fx.gif")
        seen = self.await_state("failed")
        self.check("a name that is no file beside the page",
                   None if seen and "a file beside this page" in seen["status"] else f"the page: {self.state()}")

        foreign = [u for u in self.browser.requests()
                   if not u.startswith(self.server.origin) and not u.startswith(("data:", "blob:", "about:"))]
        self.check("everything comes from the page's own server",
                   f"requests elsewhere: {foreign}" if foreign else None)
        page_files = {"/" + f for f in os.listdir(os.path.join(self.build, "web"))}
        visit = {p: n for p, n in self.server.sent.items() if p in page_files}
        print(f"(one visit of the page loads {sum(visit.values())} bytes: "
              + ", ".join(f"{p[1:]} {n}" for p, n in sorted(visit.items())) + ")")
        return 1 if self.failed else 0


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    chromium = find_chromium()
    if chromium is None:
        print("web page test not run: Chromium is not installed (tools/bootstrap.sh installs "
              "Debian's chromium; GIFVIEW_CHROMIUM names another)")
        return SKIP
    web = os.path.join(build, "web")
    if not os.path.exists(os.path.join(web, "index.html")):
        print(f"FAIL page: {web} holds no page; cmake --build {build} --target web makes it")
        return 1
    with tempfile.TemporaryDirectory(prefix="gifview-page-") as scratch:
        served = os.path.join(scratch, "served")
        shutil.copytree(web, served)
        make_pictures.main(served)
        os.makedirs(os.path.join(scratch, "profile"))
        server = Server(served)
        browser = Browser(chromium, os.path.join(scratch, "profile"))
        try:
            browser.open_page()
            status = PageTest(build, browser, server, served).run()
        except Exception as e:  # a failure says what it saw
            print(f"FAIL page: {e}; the console: {browser.console()[-5:]}")
            status = 1
        finally:
            browser.close()
            server.close()
            if status:
                with open(os.path.join(scratch, "chromium.log"), "rb") as f:
                    print("Chromium said:", f.read().decode("utf-8", "replace")[-1500:])
    return status


if __name__ == "__main__":
    sys.exit(main())
