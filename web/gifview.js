// The page's own part: takes a GIF (dropped, picked, or named in the address as ?gif=NAME),
// runs GIFVIEW.COM on it in the WebAssembly DOSBox of the npm package `emulators`, draws the
// emulator's frames on the canvas, and passes keys to the program. window.gifview tells a
// test how far the run has got.
"use strict";

(function () {
    const MAX_WIDTH = 800;
    const MAX_HEIGHT = 600;
    const END_FLAG = "END.FLG";
    const END_POLL_MS = 300;
    // The WebAssembly DOSBox now and then starts without ever giving a frame.
    const FIRST_FRAME_LIMIT_MS = 15000;
    const page = window.gifview = { state: "idle", frames: 0, startedAt: 0, firstFrameAt: 0, picture: "" };

    const screen = document.getElementById("screen");
    const context = screen.getContext("2d");
    const status = document.getElementById("status");
    const notice = document.getElementById("notice");
    const again = document.getElementById("again");
    const drop = document.getElementById("drop");
    const chooser = document.getElementById("chooser");
    const emulator = document.body.dataset.emulator || "dosbox";

    // js-dos's key codes (those of GLFW) for KeyboardEvent.code.
    const KEYS = {
        Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47, Semicolon: 59,
        Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93, Backquote: 96,
        Escape: 256, Enter: 257, NumpadEnter: 257, Tab: 258, Backspace: 259, Insert: 260,
        Delete: 261, ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
        PageUp: 266, PageDown: 267, Home: 268, End: 269,
        ShiftLeft: 340, ControlLeft: 341, AltLeft: 342, ShiftRight: 344, ControlRight: 345, AltRight: 346,
    };
    for (let i = 0; i < 26; i++) KEYS["Key" + String.fromCharCode(65 + i)] = 65 + i;
    for (let i = 0; i < 10; i++) KEYS["Digit" + i] = 48 + i;
    for (let i = 1; i <= 12; i++) KEYS["F" + i] = 289 + i;

    let ci = null;
    let last = null;  // { name, bytes } of the picture shown last
    let run = 0;      // counts runs, so that a replaced run's callbacks stop

    const say = (text) => { status.textContent = text; };

    function dosName(name) {
        const upper = name.split(/[\\/]/).pop().toUpperCase();
        return /^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$/.test(upper) ? upper : "PICTURE.GIF";
    }

    // The GIF's logical screen, or null for a file that is no GIF (GIFVIEW.COM says so itself).
    function screenSize(bytes) {
        const head = String.fromCharCode(...bytes.subarray(0, 6));
        if (bytes.length < 10 || (head !== "GIF87a" && head !== "GIF89a")) return null;
        return { width: bytes[6] | bytes[7] << 8, height: bytes[8] | bytes[9] << 8 };
    }

    function showWide(size) {
        notice.className = "wide";
        notice.innerHTML = "";
        notice.append(`This picture is ${size.width}x${size.height}. This page shows at most ` +
            `${MAX_WIDTH}x${MAX_HEIGHT}: the emulator gives no screen for wider modes. For larger ` +
            "pictures, download ");
        const link = document.createElement("a");
        link.href = "GIFVIEW.ZIP";
        link.textContent = "GIFVIEW.ZIP";
        notice.append(link, " and run GIFVIEW.COM on a PC or in DOSBox, or use the Linux " +
            "program gifview, built from the same source, which shows pictures of any size.");
    }

    function config(name) {
        return `[dosbox]\nmachine=svga_s3\nmemsize=16\n[cpu]\ncycles=max\n[render]\naspect=false\n` +
            `[mixer]\nnosound=true\n[autoexec]\nmount c .\nc:\nGIFVIEW.COM ${name}\nECHO end> ${END_FLAG}\n`;
    }

    function draw(rgb, rgba) {
        const width = ci.width();
        const height = ci.height();
        if (!width || !height) return;
        if (screen.width !== width || screen.height !== height) {
            screen.width = width;
            screen.height = height;
        }
        const image = context.createImageData(width, height);
        if (rgba) {
            image.data.set(rgba.subarray(0, image.data.length));
        } else {
            for (let i = 0, j = 0; j < image.data.length; i += 3, j += 4) {
                image.data[j] = rgb[i];
                image.data[j + 1] = rgb[i + 1];
                image.data[j + 2] = rgb[i + 2];
                image.data[j + 3] = 255;
            }
        }
        context.putImageData(image, 0, 0);
        page.frames += 1;
        if (!page.firstFrameAt) page.firstFrameAt = performance.now();
    }

    async function stop() {
        run += 1;
        const old = ci;
        ci = null;
        if (old) {
            try { await old.exit(); } catch (e) { /* already ended */ }
        }
    }

    async function waitForEnd(mine) {
        while (mine === run && ci) {
            const tree = await ci.fsTree();
            if ((tree.nodes || []).some((n) => n.name.toUpperCase() === END_FLAG)) break;
            await new Promise((resolve) => setTimeout(resolve, END_POLL_MS));
        }
        if (mine !== run) return;
        await stop();
        page.state = "ended";
        say(`GIFVIEW.COM has ended (${last.name}). Drop or pick another picture, or run it again.`);
        again.hidden = false;
    }

    async function start(name, bytes) {
        await stop();
        const mine = run;
        last = { name, bytes };
        again.hidden = true;
        notice.className = "";
        notice.textContent = "";
        page.picture = name;
        page.frames = 0;
        page.firstFrameAt = 0;
        page.startedAt = performance.now();
        const size = screenSize(bytes);
        if (size && (size.width > MAX_WIDTH || size.height > MAX_HEIGHT)) {
            page.state = "too large";
            say(`${name} is too large for this page.`);
            showWide(size);
            return;
        }
        const dos = dosName(name);
        page.state = "starting";
        say(`Starting DOSBox for ${name}...`);
        emulators.pathPrefix = "./";
        const files = [{ dosboxConf: config(dos), jsdosConf: { version: "8" } },
                       { path: "GIFVIEW.COM", contents: await program() },
                       { path: dos, contents: bytes }];
        const started = emulator === "dosbox-x" ? emulators.dosboxXDirect(files) : emulators.dosboxDirect(files);
        const mineCi = await started;
        if (mine !== run) {
            mineCi.exit();
            return;
        }
        ci = mineCi;
        ci.events().onFrame((rgb, rgba) => { if (mine === run) draw(rgb, rgba); });
        page.state = "running";
        say(`GIFVIEW.COM shows ${name}: any key goes on, Esc ends.`);
        screen.focus();
        setTimeout(() => {
            if (mine === run && page.frames === 0) {
                stop();
                page.state = "failed";
                say("DOSBox did not start: its WebAssembly build now and then fails so. Run it again.");
                again.hidden = false;
            }
        }, FIRST_FRAME_LIMIT_MS);
        waitForEnd(mine);
    }

    let programBytes = null;
    async function program() {
        if (!programBytes) {
            const answer = await fetch("GIFVIEW.COM");
            if (!answer.ok) throw new Error(`GIFVIEW.COM could not be loaded (HTTP ${answer.status})`);
            programBytes = new Uint8Array(await answer.arrayBuffer());
        }
        return programBytes;
    }

    function fail(e) {
        page.state = "failed";
        say(String(e.message || e));
        again.hidden = !last;
    }

    async function startFile(file) {
        start(file.name, new Uint8Array(await file.arrayBuffer())).catch(fail);
    }

    function key(event, pressed) {
        if (!ci || event.target === chooser) return;
        const code = KEYS[event.code];
        if (code === undefined) return;
        event.preventDefault();
        ci.sendKeyEvent(code, pressed);
    }

    document.addEventListener("keydown", (e) => key(e, true));
    document.addEventListener("keyup", (e) => key(e, false));
    chooser.addEventListener("change", () => { if (chooser.files.length) startFile(chooser.files[0]); });
    for (const target of [drop, document.body]) {
        target.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
        target.addEventListener("dragleave", () => drop.classList.remove("over"));
        target.addEventListener("drop", (e) => {
            e.preventDefault();
            e.stopPropagation();
            drop.classList.remove("over");
            const file = e.dataTransfer && e.dataTransfer.files[0];
            if (file) startFile(file);
        });
    }
    again.addEventListener("click", () => { if (last) start(last.name, last.bytes).catch(fail); });

    const named = new URLSearchParams(location.search).get("gif");
    if (named !== null) {
        if (!/^[A-Za-z0-9._-]+$/.test(named) || named.startsWith(".")) {
            fail(`?gif= takes the name of a file beside this page, not "${named}".`);
        } else {
            fetch(named).then(async (answer) => {
                if (!answer.ok) throw new Error(`${named} could not be loaded (HTTP ${answer.status}).`);
                await start(named, new Uint8Array(await answer.arrayBuffer()));
            }).catch(fail);
        }
    }
})();
