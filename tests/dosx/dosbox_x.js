// Runs one DOS session in DOSBox-X, the WebAssembly build of the npm package `emulators`,
// headless in node, and captures the screen at each key wait.
//
// Usage: node dosbox_x.js JOB.json
// The job names the emulator folder (`dist`), the configuration text (`conf`), the files to
// put on drive C: (`files`: DOS name -> host path), the number of key waits to capture
// (`waits`), the files to copy back when the session ends (`results`), the output folder
// (`out`) and a time limit in seconds (`limit`).
//
// The program under test announces each key wait with a flag file W0001.FLG, W0002.FLG, ...
// (REDIR2 /W). At each one the screen is written as OUT/NNNN.ppm, once two screenshots in a
// row agree, and a space is pressed. The batch file echoes RUN_MARK before the program and
// END_MARK after it. What it writes to the console after PROFILE_MARK and before RUN_MARK
// (VBECARD's profile) goes to OUT/CARD.PRO, without the shell's prompts. What happened goes to OUT/session.json: `started` (false
// when the emulator ended or gave no frame at once: the known WebAssembly start fault),
// `captured`, `ended`, and the log lines.
"use strict";
const fs = require("fs");
const path = require("path");

const job = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const KEY_SPACE = 32;
const START_LIMIT_MS = 20000;
const POLL_MS = 50;
// The lines the batch file echoes before and after the program under test.
const PROFILE_MARK = "GIFVIEW-TEST-PROFILE";
const RUN_MARK = "GIFVIEW-TEST-RUN";
const END_MARK = "GIFVIEW-TEST-END";

// The emulator's screenshot() builds an ImageData, which node lacks.
globalThis.ImageData = class {
    constructor(data, width, height) {
        this.data = data;
        this.width = width;
        this.height = height;
    }
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function writePpm(file, image) {
    const header = Buffer.from(`P6\n${image.width} ${image.height}\n255\n`, "latin1");
    const rgb = Buffer.alloc(image.width * image.height * 3);
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
        rgb[i] = image.data[j];
        rgb[i + 1] = image.data[j + 1];
        rgb[i + 2] = image.data[j + 2];
    }
    fs.writeFileSync(file, Buffer.concat([header, rgb]));
}

function sameImage(a, b) {
    return a && b && a.width === b.width && a.height === b.height &&
        Buffer.compare(Buffer.from(a.data.buffer, a.data.byteOffset, a.data.byteLength),
                       Buffer.from(b.data.buffer, b.data.byteOffset, b.data.byteLength)) === 0;
}

// The WebAssembly functions on a stack, by name: " in A <- B <- C".
function wasmStack(stack) {
    let names = new Map();
    try {
        for (const line of fs.readFileSync(path.join(job.dist, "wdosbox-x.js.symbols"), "latin1").split("\n")) {
            const colon = line.indexOf(":");
            names.set(line.slice(0, colon), line.slice(colon + 1).replace(/\(.*$/, ""));
        }
    } catch (e) {
        names = new Map();
    }
    const called = [...stack.matchAll(/wasm-function\[(\d+)\]/g)].slice(0, 5)
        .map((m) => names.get(m[1]) || `function ${m[1]}`);
    return called.length ? " in " + called.join(" <- ") : "";
}

// The names of drive C:'s top folder, upper case.
async function driveNames(ci) {
    const tree = await ci.fsTree();
    const names = new Set();
    const walk = (node) => {
        for (const child of node.nodes || []) {
            names.add(child.name.toUpperCase());
        }
    };
    walk(tree);
    return names;
}

async function main() {
    require(path.join(job.dist, "emulators.js"));
    const emulators = globalThis.emulators;
    emulators.pathPrefix = job.dist + "/";
    const session = { started: false, captured: 0, ended: false, log: [] };
    const messages = [];
    const marks = new Set();
    const profile = [];
    const report = () => {
        fs.writeFileSync(path.join(job.out, "session.json"), JSON.stringify(session, null, 1));
        fs.writeFileSync(path.join(job.out, "messages.log"), messages.join("\n") + "\n");
    };
    const deadline = Date.now() + job.limit * 1000;
    // A fault of the WebAssembly build ends node here; the report names the build's
    // functions on the stack (from the package's .symbols file) as evidence.
    process.on("uncaughtException", (e) => {
        const step = marks.has(END_MARK) ? "after the program" : marks.has(RUN_MARK) ? "while the program ran"
            : "before the program";
        session.crashed = `${e.name}: ${e.message}` + wasmStack(String(e.stack)) + `, ${step}`;
        report();
        process.exit(4);
    });
    const init = [{ dosboxConf: job.conf, jsdosConf: { version: "8" } }];
    for (const [name, file] of Object.entries(job.files)) {
        init.push({ path: name, contents: new Uint8Array(fs.readFileSync(file)) });
    }
    let ci;
    let exited = false;
    let frames = 0;
    try {
        ci = await (job.backend === "dosbox" ? emulators.dosboxNode(init) : emulators.dosboxXNode(init));
    } catch (e) {
        session.log.push(`the emulator did not start: ${e}`);
        report();
        return 3;
    }
    ci.events().onMessage((type, ...args) => { if (messages.length < 500) messages.push(`${type} ${args.join(" ")}`); });
    ci.events().onExit(() => { exited = true; });
    ci.events().onFrame(() => { frames += 1; });
    ci.events().onStdout((m) => {
        for (const raw of m.replace(/\x1b\[[0-9;]*m/g, "").split(/\r?\n/)) {
            const line = raw.trim();
            if (line === PROFILE_MARK || line === RUN_MARK || line === END_MARK) {
                marks.add(line);
            } else if (marks.has(PROFILE_MARK) && !marks.has(RUN_MARK) && line && !line.startsWith("C:\\>")) {
                profile.push(raw);
            }
            if (session.log.length < 100) session.log.push(line);
        }
    });
    const startBy = Date.now() + START_LIMIT_MS;
    while (frames === 0 && !exited && Date.now() < startBy) {
        await sleep(POLL_MS);
    }
    if (frames === 0 || exited) {
        session.log.push(exited ? "the emulator ended at once" : "no frame came at start");
        report();
        try { await ci.exit(); } catch (e) { /* already gone */ }
        return 3;
    }
    session.started = true;
    // Drive C: is looked at (fsTree) only while the program under test runs: a look while
    // DOS closes a file can crash this WebAssembly build (DOS_CloseFile through a null
    // function pointer), so the batch file's own steps are told by lines it echoes.
    const said = (marker) => marks.has(marker);
    const until = async (done) => {
        while (!done() && !exited && Date.now() < deadline) {
            await sleep(POLL_MS);
        }
        return done();
    };
    if (!(await until(() => said(RUN_MARK)))) {
        session.log.push(`the program was never started: ${exited ? "the emulator ended" : "time limit"}`);
    }
    let names = new Set();
    for (let k = 1; k <= job.waits && said(RUN_MARK); k++) {
        const flag = `W${String(k).padStart(4, "0")}.FLG`;
        while (!said(END_MARK) && !exited && Date.now() < deadline) {
            names = await driveNames(ci);
            if (names.has(flag)) break;
            await sleep(POLL_MS);
        }
        if (!names.has(flag)) {
            session.log.push(`no key wait ${k}: ${said(END_MARK) ? "the run ended" : exited ? "the emulator ended" : "time limit"}`);
            break;
        }
        let before = null;
        let image = await ci.screenshot();
        while (!sameImage(before, image) && Date.now() < deadline) {
            await sleep(150);
            before = image;
            image = await ci.screenshot();
        }
        writePpm(path.join(job.out, `${String(k).padStart(4, "0")}.ppm`), image);
        session.captured = k;
        ci.simulateKeyPress(KEY_SPACE);
    }
    // Spaces until the batch file ends, as the program may wait once more than captured.
    let lastPress = Date.now();
    while (said(RUN_MARK) && !said(END_MARK) && !exited && Date.now() < deadline) {
        await sleep(POLL_MS);
        if (Date.now() - lastPress > 1000) {
            ci.simulateKeyPress(KEY_SPACE);
            lastPress = Date.now();
        }
    }
    names = await driveNames(ci);
    session.ended = said(END_MARK);
    if (profile.length) {
        fs.writeFileSync(path.join(job.out, "CARD.PRO"), profile.join("\r\n") + "\r\n", "latin1");
    }
    for (const name of job.results || []) {
        if (names.has(name.toUpperCase())) {
            try {
                fs.writeFileSync(path.join(job.out, name), await ci.fsReadFile(name));
            } catch (e) {
                session.log.push(`could not read ${name}: ${e}`);
            }
        }
    }
    report();
    try { await ci.exit(); } catch (e) { /* already gone */ }
    return 0;
}

main().then((status) => process.exit(status), (e) => {
    console.error(String(e && e.stack || e).slice(0, 2000));
    process.exit(2);
});
