// The page: the main window's controls and the program window's features
// over the worker that runs the module. Every state of a run is the
// module's; the page shows what the worker reports and sends the user's
// actions on.
//
// The start does its slow parts at once, side by side, most of them begun
// by the page's head already: the module is compiled as its bytes arrive,
// the worker starts and takes it, the store of the programs opens, the
// first program's lock is asked for. The page is ready when the worker has
// the module and the first program is shown with the examples listed; the
// editor is built after that (createEditor, a part of its own). Until then
// the program's text is kept in a state without a view (`early`), which the
// editor takes over, and every action waits for the start to finish (the
// lock settled), so a key or a click during it is not lost.
import { EditorState } from "@codemirror/state";
import { WIDTH, HEIGHT, runProgram, putChange } from "./engine.js";
import { createTools } from "./tools.js";
import { createDrawingArea } from "./drawing.js";
import { Programs, lineEnds, failure } from "./programs.js";
import { openShelf } from "./shelf.js";
import { pickDeviceFile, writeDeviceFile, download, textFileName } from "./files.js";

const $ = (id) => document.getElementById(id);
const RUN = "実行", STOP = "停止";

// The module compiled as its bytes arrive where the server says what they
// are (application/wasm), else from its bytes once all are there.
async function compileModule(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  if (response.headers.get("Content-Type")?.split(";")[0].trim() === "application/wasm") return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
}

// The worker takes the page's compiled module itself (compiling it once
// more would take it as long again) as soon as it is there; the page's own
// instance of it (tools) is for what the editor asks synchronously: the
// items of its lines, reading and writing files.
//
// What the page's head began (index.html's script) is taken over: the fast
// path. Where it did not run, everything is begun here: the plain one.
const begun = self.pzEarly;
delete self.pzEarly;
const MODULE = "pz-web.wasm";
const compiled = begun ? begun.compiled.catch(() => compileModule(MODULE)) : compileModule(MODULE);
const worker = begun?.worker ?? new Worker("worker.js", { type: "module" });
compiled.then((module) => {
  performance.mark("pz:compiled");
  worker.postMessage({ type: "load", module });
}, () => {});
// The program list's status line. Once the start has failed it keeps
// saying so: nothing else can be done on the page.
let startFailure = null;
const say = (text) => { $("program-status").textContent = startFailure ?? text; };

// A worker that cannot be loaded (missing from the server, a broken copy)
// ends the start; the page's head listened for it before this ran.
const workerFailed = new Promise((_, failed) => {
  const fail = (message) => failed(new Error(message || "worker.js を読み込めません"));
  if (begun?.workerFailed) fail(begun.workerFailed.message);
  worker.addEventListener("error", (e) => fail(e.message));
});
workerFailed.catch(() => {});
const shelf = begun ? openShelf(begun.store) : openShelf();
let tools = null;
const toolsMade = compiled.then(createTools).then((made) => { tools = made; });

// The start's end: the worker has the module, the first program is open.
let started = false;
let startedNow;
const start = new Promise((resolve) => { startedNow = resolve; });
// An action that waits for the start to end first.
const afterStart = (action) => (...args) => (started ? action(...args) : start.then(() => action(...args)));

// ---------------------------------------------------------------- drawing

const drawingArea = createDrawingArea($("Picture1"), WIDTH, HEIGHT);
let rgba = new Uint8ClampedArray(WIDTH * HEIGHT * 4).fill(255);
let pendingPaint = false;
let turtle = { x: 0, y: 0, r: 0 };

function paint() {
  pendingPaint = false;
  const shown = $("turtle").checked
    ? { x: ((turtle.x + 2994) / 6001) * WIDTH, y: ((1493 - turtle.y) / 3001) * HEIGHT, r: turtle.r } : null;
  drawingArea.paint(rgba, shown);
}

// Repaints at most once a frame (60 a second), whatever the worker sends.
function schedulePaint() {
  if (pendingPaint) return;
  pendingPaint = true;
  requestAnimationFrame(paint);
}

// ---------------------------------------------------------------- editor

// The editor once it is built; before, the text put into it, its line ends
// and whether it may be edited, and the line marked last.
let editor = null;
let early = EditorState.create({ extensions: [lineEnds] });
let locked = false;
let marked = { line: 0, kind: "current" };
let editorBuilt;
const editorThere = new Promise((resolve) => { editorBuilt = resolve; });
const view = { get state() { return editor ? editor.view.state : early; } };

async function buildEditor() {
  const { createEditor } = await import("./editor.js");
  editor = createEditor($("editor"), { early, readOnly: locked, lineItems: tools.lineItems, edited: () => programs.edited() });
  early = null;
  if (marked.line) editor.mark(marked.line, marked.kind, true);
  editorBuilt();
}

// ---------------------------------------------------------------- programs in the browser

// The programs ask the module through the page's instance once it is
// there (the first program's lock is asked for and its record read
// meanwhile).
const programs = new Programs(view, {
  ready: toolsMade,
  lineItems: (text) => tools.lineItems(text),
  decodeProgram: (bytes) => tools.decodeProgram(bytes),
  encodeShiftJis: (text) => tools.encodeShiftJis(text),
}, {
  setText(text, ends) {
    if (editor) editor.setText(text, ends);
    else early = early.update({ changes: { from: 0, to: early.doc.length, insert: text }, effects: ends }).state;
    mark(0);
  },
  setReadOnly(readOnly) {
    locked = readOnly;
    editor?.setReadOnly(readOnly);
    for (const id of ["tb-save", "rename", "delete"]) $(id).disabled = readOnly;
  },
  told(message) { say(message); },
  listed(entries) {
    $("program-list").replaceChildren(...entries.map(({ name, unsaved }) =>
      new Option(unsaved ? `${name} *` : name, name, false, name === programs.current?.name)));
  },
  opened(name) {
    $("Text5").value = name;
    say("");
    copyAhead();
  },
}, shelf);
const currentName = () => programs.current?.name ?? "program.txt";
// An action on the programs whose failure (a full storage, say) is told in
// the program list's status line.
const reported = (action) => (...args) =>
  Promise.resolve().then(() => action(...args)).catch((e) => { say(failure(e)); });
const programBytes = () => programs.runBytes();

// Marks `line` (0: no line) and scrolls to it when it is out of view and
// `scroll` says so, in one update of the editor.
function mark(line, kind, scroll = true) {
  runLine = 0;
  marked = { line, kind };
  editor?.mark(line, kind, scroll);
}

// At the fastest pace the text scrolls to the running line at most once in
// this time, the first time this long after the start: laying out the lines
// that come into view takes the editor several milliseconds, which at every
// frame keeps the page's messages waiting (as in the desktop's program
// window). Held, stepped or slow runs scroll whenever the line leaves the
// view.
const FAST_SCROLL_MS = 250;
let runLine = 0;  // the running line marked last; 0 when another mark came since
let scrolledAt = 0;  // when the run started or the text last scrolled to its line

function markRunLine(line) {
  if (line === runLine) return;
  const now = performance.now();
  const scroll = Number(pace.value) !== 0 || now - scrolledAt >= FAST_SCROLL_MS;
  if (scroll) scrolledAt = now;
  mark(line, "current", scroll);
  runLine = line;
}

// ---------------------------------------------------------------- the worker

let state = { state: "idle" };
let ready;
const readyPromise = new Promise((resolve) => { ready = resolve; });

let runEnded = () => {};  // what waits for the end of a run (pzTest.timeRun)
worker.onmessage = ({ data }) => {
  if (data.type === "ready") {
    performance.mark("pz:worker");
    return ready();
  }
  if (data.type === "svg") return saveSvg(data.svg);
  if (data.type === "ended") {
    runEnded();
    copyAhead();
  }
  state = data.state;
  if (data.change) { putChange(rgba, data.change); schedulePaint(); }
  show(data.type === "ended");
};

let wasRunning = false;
function show(ended) {
  if (state.display !== undefined) $("Text1").value = state.display;
  for (const [id, key] of [["Text2", "x"], ["Text3", "y"], ["Text4", "r"], ["Text6", "pen"]])
    if (state[key] !== undefined) $(id).value = state[key];
  turtle = { x: Number(state.x ?? 0), y: Number(state.y ?? 0), r: Number(state.r ?? 0) };
  const running = state.state !== "idle";
  if (running && !wasRunning) scrolledAt = performance.now();
  wasRunning = running;
  $("Command2").textContent = running ? STOP : RUN;
  $("Command2").title = running ? "描画プログラムを停止" : "描画プログラムを実行";
  $("Command1").disabled = $("Command4").disabled = running;
  // the run commands the module says the state lets act
  const commands = state.commands ?? { run: true, step: true, stop: false, clear: true };
  $("tb-run").disabled = !commands.run;
  $("tb-step").disabled = !commands.step;
  $("tb-stop").disabled = !commands.stop;
  $("Command3").disabled = !commands.clear;
  $("tb-resume").disabled = state.state !== "held";
  if (state.state === "held") mark(state.nextLine, "current");
  else if (running) markRunLine(state.line);
  if (ended) {
    const failed = state.message && !["", "end", "stopped"].includes(state.key);
    mark(failed ? state.line : 0, "failed");
    const lines = [];
    if (failed) lines.push(state.message.replaceAll("\r", "\n"));
    if (state.hint) lines.push(state.hint);
    for (const w of state.warnings ?? []) lines.push(`${w.line} 行目: ${w.text}`);
    $("hint").textContent = lines.join("\n");
    showVariables(state.store ?? "");
  } else if (state.state === "held") {
    showVariables(state.store ?? "");
  }
}

function showVariables(store) {
  const rows = [];
  for (const m of store.matchAll(/"([^"\r\n]*)","([^"\r\n]*)"\r\n/g)) {
    const tr = document.createElement("tr");
    tr.append(Object.assign(document.createElement("td"), { textContent: m[1] }),
              Object.assign(document.createElement("td"), { textContent: m[2], title: m[2] }));
    rows.push(tr);
  }
  $("variables").tBodies[0].replaceChildren(...rows);
}

// ---------------------------------------------------------------- actions

// 実行 starts a run, or lets a held one go on.
function run() {
  if (state.commands && !state.commands.run) return;
  if (state.state === "idle") $("hint").textContent = "";
  worker.postMessage(...programMessage("run"));
}
// A run's message with a copy of the program's bytes, handed over rather
// than copied once more on the way (the page keeps its own). The copy is
// made ahead, when the page is next idle after a program was opened or a
// run ended: a copy of a long program's bytes at the click holds the run
// back by as long as it takes (about 2 ms for 1.7 MB). The click copies
// the bytes itself when they are not the ones copied ahead (an edit since,
// say).
let copiedAhead = null;  // {of: the bytes, copy}
function programMessage(type) {
  const bytes = programBytes();
  const program = copiedAhead?.of === bytes ? copiedAhead.copy : bytes.slice();
  copiedAhead = null;  // handed over: the page no longer has it
  return [{ type, name: currentName(), program }, [program.buffer]];
}
function copyAhead() {
  setTimeout(() => {
    const bytes = programBytes();
    if (copiedAhead?.of !== bytes) copiedAhead = { of: bytes, copy: bytes.slice() };
  }, 0);
}
function stop() { if (state.commands?.stop) worker.postMessage({ type: "stop" }); }
function step() { $("hint").textContent = ""; worker.postMessage(...programMessage("step")); }
function resume() { worker.postMessage({ type: "resume" }); }
function single() { if (state.state === "idle") worker.postMessage({ type: "single", display: $("Text1").value }); }
function clear() { if (state.commands?.clear ?? true) worker.postMessage({ type: "clear" }); }

async function pngBlob(pixels = rgba) {
  const c = new OffscreenCanvas(WIDTH, HEIGHT);
  c.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(pixels), WIDTH, HEIGHT), 0, 0);
  return c.convertToBlob({ type: "image/png" });
}

// 開く: a program file of the device, kept in the browser and opened.
$("Command1").onclick = afterStart(reported(async () => {
  const file = await pickDeviceFile($("file-input"));
  if (file) await programs.add(file.name, file.bytes, { handle: file.handle });
}));
$("Command2").onclick = afterStart(() => (state.state === "idle" ? run() : stop()));
$("Command3").onclick = afterStart(clear);
$("Command4").onclick = afterStart(single);
$("Command7").onclick = () => $("about").showModal();
$("Command6").onclick = () => window.open("help/DORuzaViraz.html", "_blank", "noopener");
$("copy").onclick = async () => navigator.clipboard?.write?.([new ClipboardItem({ "image/png": await pngBlob() })]);
$("save-png").onclick = async () => download(currentName().replace(/\.[^.]*$/, "") + ".png", await pngBlob(), "image/png");
$("save-svg").onclick = afterStart(() => worker.postMessage({ type: "svg" }));
function saveSvg(svg) {
  if (!svg) { $("hint").textContent = "線の記録が欠けているため、SVG では保存できません（線が多すぎたか、メモリ不足のあとです）。PNG で保存するか、クリアしてから実行し直してください。"; return; }
  download(currentName().replace(/\.[^.]*$/, "") + ".svg", svg, "image/svg+xml");
}
$("show-program").onclick = () => { $("program-window").hidden = !$("program-window").hidden; };
$("tb-run").onclick = afterStart(run);
$("tb-stop").onclick = afterStart(stop);
$("tb-step").onclick = afterStart(step);
$("tb-resume").onclick = afterStart(resume);
$("tb-save").onclick = afterStart(reported(() => programs.save({ writeFile: writeDeviceFile, download })));
$("tb-download").onclick = afterStart(() => {
  const bytes = programs.currentBytes();
  if (bytes) download(textFileName(currentName()), bytes);
});
$("tb-download-all").onclick = afterStart(reported(async () => {
  const all = await programs.everyProgram();
  if (!all.length) { say("ブラウザーに保存されたプログラムがありません。"); return; }
  const { zipPrograms } = await import("./zip.js");
  download("pz-programs.zip", zipPrograms(all), "application/zip");
  const changed = all.filter((p) => p.changed).map((p) => `「${p.name}」`);
  if (changed.length) say(`${changed.join("")}は Shift_JIS で書き戻せない文字を含むため、UTF-8 にしました。`);
}));
$("program-list").onchange = afterStart(reported(() => programs.open($("program-list").value)));
$("rename").onclick = afterStart(reported(async () => {
  const name = prompt("新しい名前", currentName());
  if (name != null) await programs.rename(name.trim());
}));
$("delete").onclick = afterStart(reported(() => programs.remove()));
$("Text5").onchange = afterStart(reported(() => programs.open($("Text5").value.trim() || currentName())));
$("turtle").onchange = schedulePaint;
const pace = $("pace");
pace.append(new Option("最速", "0"), ...Array.from({ length: 30 }, (_, i) => new Option(String(i + 1), String(i + 1))));
pace.onchange = afterStart(() => worker.postMessage({ type: "pace", perSecond: Number(pace.value) }));

// F5 runs, F10 steps, Esc stops, F2 shows the program; none while an input
// method is composing, and no shortcut the browser keeps (Ctrl+W).
document.addEventListener("keydown", (e) => {
  if (e.isComposing || e.keyCode === 229) return;
  const act = { F5: run, F10: step, Escape: stop, F2: () => $("show-program").click() }[e.key];
  if (!act || e.ctrlKey || e.altKey || e.metaKey) return;
  e.preventDefault();
  afterStart(act)();
});
// Ctrl+S (⌘S) saves as on the desktop: the program in its editor, the
// drawing as PNG on the drawing area; elsewhere the browser keeps the key.
document.addEventListener("keydown", (e) => {
  if (e.isComposing || e.key.toLowerCase() !== "s" || !(e.ctrlKey || e.metaKey) || e.altKey || e.shiftKey) return;
  if ($("editor").contains(document.activeElement)) { e.preventDefault(); $("tb-save").click(); }
  else if (document.activeElement === $("Picture1")) { e.preventDefault(); $("save-png").click(); }
});
// Unsaved text is kept (as a draft) when the page is hidden or closed, and
// closing asks first.
window.addEventListener("beforeunload", (e) => {
  if (!programs.dirty) return;
  programs.flushDraft().catch(() => {});
  e.preventDefault();
  e.returnValue = "";
});
document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") programs.flushDraft().catch(() => {}); });

// ---------------------------------------------------------------- the script interface

let lastRun = null;
window.pz = {
  // Runs `program` (a string or the file's bytes) in a fresh module of its
  // own, leaving the page as it is: pz-run --json --max-steps N's object.
  async run(program, { maxSteps = 10_000_000 } = {}) {
    lastRun = await runProgram(await compiled, typeof program === "string" ? new TextEncoder().encode(program) : program,
                               { maxSteps, name: "program.txt" });
    return lastRun.json;
  },
  // The PNG bytes of the last pz.run's drawing.
  async png() {
    if (!lastRun?.rgba) return null;
    return new Uint8Array(await (await pngBlob(lastRun.rgba)).arrayBuffer());
  },
  state: () => state,
  ready: () => readyPromise,
};
// For the page's tests: the editor's text, put and read as a user types it
// (putting it waits for the editor).
window.pzTest = {
  async setProgram(text) {
    await editorThere;
    editor.type(text);
  },
  text: () => view.state.doc.toString(),
  // The module's instance of the page (for a test of its memory running out).
  get tools() { return tools; },
  // The bytes a run of the editor's text is given.
  bytes: () => programBytes(),
  // Replaces the first `search` of the text by `insert`, as typed.
  async replace(search, insert) {
    await editorThere;
    return editor.replace(search, insert);
  },
  program: () => ({ name: programs.current?.name, unsaved: programs.dirty, readOnly: editor ? !editor.editable() : locked,
                    encoding: programs.current?.encoding }),
  // Whether the editor is built yet.
  editorBuilt: () => editor !== null,
  // Runs `text` through the worker as the run button does: milliseconds
  // from the click to the end of the run.
  async timeRun(text) {
    await window.pzTest.setProgram(text);
    return window.pzTest.timeClick();
  },
  // Milliseconds from a click of the run button to the end of the run, on
  // the program as it stands (a file just opened, say).
  async timeClick() {
    const ended = new Promise((resolve) => { runEnded = resolve; });
    const t0 = performance.now();
    $("Command2").click();
    await ended;
    runEnded = () => {};
    return performance.now() - t0;
  },
};

// ---------------------------------------------------------------- start

// The page is ready (readyMs) when the worker holds the module and the
// first program is shown with the examples listed; the program's lock is
// settled after that, and then every action waiting for the start goes on
// (data-ready).
// A start that cannot end (no module, no worker) says so and leaves every
// action waiting, rather than the page waiting for ever without a word.
paint();
const opened = reported(() => programs.open(new URLSearchParams(location.search).get("program") ?? "demo1.txt", { early: true }))();
try {
  await Promise.race([toolsMade, workerFailed]);
  await opened;
  performance.mark("pz:listed");
  await Promise.race([readyPromise, workerFailed]);
} catch (e) {
  startFailure = `ＰＺ を始められませんでした。ページを読み込み直してください。\n${e?.message ?? e}`;
  say(startFailure);
  document.body.dataset.ready = "failed";
  await new Promise(() => {});  // the rest of the start never comes
}
const readyMs = Math.round(performance.now());
await reported(() => programs.claimed)();
performance.mark("pz:claimed");
started = true;
startedNow();
document.body.dataset.readyMs = String(readyMs);
document.body.dataset.ready = "true";
// Once the page is ready: the editor, then the service worker, whose first
// install fetches every file of the site.
await buildEditor().catch((e) => { say(`エディターを読み込めませんでした。\n${e?.message ?? e}`); });
performance.mark("pz:editor");
if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});
