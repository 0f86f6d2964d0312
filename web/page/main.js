// The page: the main window's controls and the program window's features
// over the worker that runs the module. Every state of a run is the
// module's; the page shows what the worker reports and sends the user's
// actions on.
import { EditorView, lineNumbers, keymap, Decoration } from "@codemirror/view";
import { EditorState, StateField, StateEffect } from "@codemirror/state";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { openDB } from "idb";
import { WIDTH, HEIGHT, createEngine, runProgram } from "./engine.js";
import { itemColours } from "./highlight.js";
import { createDrawingArea } from "./drawing.js";

const $ = (id) => document.getElementById(id);
const EXAMPLES = ["demo1.txt", "grid.txt", "spiral.txt", "star.txt", "tree.txt"];
const RUN = "実行", STOP = "停止";

// The module, and an instance of it on the page itself for what the editor
// asks synchronously: the items of its lines, reading and writing files.
const wasm = fetch("pz-web.wasm").then((r) => r.arrayBuffer());
const compiled = wasm.then((bytes) => WebAssembly.compile(bytes));
const tools = await createEngine(await compiled);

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

const markLine = StateEffect.define();
const lineMarks = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    marks = marks.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(markLine)) continue;
      const { line, kind } = e.value;
      if (!line || line > tr.state.doc.lines) { marks = Decoration.none; continue; }
      const at = tr.state.doc.line(line).from;
      marks = Decoration.set([Decoration.line({ class: kind === "failed" ? "pz-failed" : "pz-current" }).range(at)]);
    }
    return marks;
  },
  provide: (f) => EditorView.decorations.from(f),
});

let current = { name: "demo1.txt", bytes: null, encoding: "utf-8", dirty: false };
const editor = new EditorView({
  parent: $("editor"),
  state: EditorState.create({
    doc: "",
    extensions: [lineNumbers(), history(), keymap.of([...defaultKeymap, ...historyKeymap]), lineMarks, itemColours(tools.lineItems),
      EditorView.updateListener.of((u) => { if (u.docChanged && !loading) edited(); })],
  }),
});
let loading = false;

function setText(text) {
  loading = true;
  editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text } });
  loading = false;
}

function mark(line, kind) {
  editor.dispatch({ effects: markLine.of({ line, kind }) });
  if (line && line <= editor.state.doc.lines)
    editor.dispatch({ effects: EditorView.scrollIntoView(editor.state.doc.line(line).from, { y: "nearest" }) });
}

// The program's bytes as the run reads them: the file's own while the text
// is as it was loaded, else the text in UTF-8 (which reads the same), made
// once for each version of the text.
let encoded = { doc: null, bytes: null };
function programBytes() {
  if (current.bytes && !current.dirty) return current.bytes;
  const doc = editor.state.doc;
  if (encoded.doc !== doc) encoded = { doc, bytes: utf8Bytes(doc) };
  return encoded.bytes;
}

// The editor's text in UTF-8, its pieces encoded one by one into a single
// buffer: joining a long text into one string first and encoding that costs
// about twice as much (a text with one Japanese character anywhere becomes
// one two-byte string of the whole).
function utf8Bytes(doc) {
  const encoder = new TextEncoder();
  let out = new Uint8Array(doc.length + 4096);  // grows when the text is not all ASCII
  let at = 0;
  const room = (bytes) => {
    if (out.length - at >= bytes) return;
    const more = new Uint8Array(Math.max(out.length * 2, at + bytes));
    more.set(out.subarray(0, at));
    out = more;
  };
  const put = (text) => {
    if (text.children) { for (const part of text.children) put(part); return; }
    if (at > 0) { room(1); out[at++] = 10; }  // the line break between two pieces
    let piece = text.sliceString(0);
    for (;;) {
      const { read, written } = encoder.encodeInto(piece, out.subarray(at));
      at += written;
      if (read === piece.length) return;
      piece = piece.slice(read);
      room(piece.length * 3);  // UTF-8 takes at most 3 bytes per UTF-16 unit
    }
  };
  put(doc);
  return out.slice(0, at);
}

// ---------------------------------------------------------------- programs in the browser

const db = openDB("pz", 1, { upgrade(d) { d.createObjectStore("programs", { keyPath: "name" }); } });
navigator.storage?.persist?.();

function decode(bytes) {
  try {
    return { text: new TextDecoder("utf-8", { fatal: true }).decode(bytes), encoding: "utf-8" };
  } catch {
    return { text: new TextDecoder("shift_jis").decode(bytes), encoding: "shift_jis" };
  }
}

async function saveProgram() {
  const bytes = programBytes();
  await (await db).put("programs", { name: current.name, bytes, encoding: current.dirty ? "utf-8" : current.encoding, date: Date.now() });
  current.bytes = bytes;
  current.dirty = false;
  await listPrograms();
}

let draftTimer = 0;
function edited() {
  current.dirty = true;
  clearTimeout(draftTimer);
  draftTimer = setTimeout(saveProgram, 300);  // kept as you type
}

async function listPrograms() {
  const list = $("program-list");
  const saved = await (await db).getAllKeys("programs");
  const names = [...new Set([...saved, ...EXAMPLES])];
  list.replaceChildren(...names.map((n) => new Option(n, n, false, n === current.name)));
}

async function openProgram(name) {
  const kept = await (await db).get("programs", name);
  let bytes = kept?.bytes;
  if (!bytes) bytes = new Uint8Array(await (await fetch(`examples/${encodeURIComponent(name)}`)).arrayBuffer());
  const { text, encoding } = decode(bytes);
  current = { name, bytes, encoding, dirty: false };
  $("Text5").value = name;
  setText(text);
  mark(0);
  await listPrograms();
}

function download(name, bytes, type = "text/plain") {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([bytes], { type }));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// ---------------------------------------------------------------- the worker

const worker = new Worker("worker.js", { type: "module" });
let state = { state: "idle" };
let ready;
const readyPromise = new Promise((resolve) => { ready = resolve; });

let runEnded = () => {};  // what waits for the end of a run (pzTest.timeRun)
worker.onmessage = ({ data }) => {
  if (data.type === "ready") return ready();
  if (data.type === "svg") return saveSvg(data.svg);
  if (data.type === "ended") runEnded();
  state = data.state;
  if (data.rgba) { rgba = new Uint8ClampedArray(data.rgba.buffer ?? data.rgba); schedulePaint(); }
  show(data.type === "ended");
};

function show(ended) {
  if (state.display !== undefined) $("Text1").value = state.display;
  for (const [id, key] of [["Text2", "x"], ["Text3", "y"], ["Text4", "r"], ["Text6", "pen"]])
    if (state[key] !== undefined) $(id).value = state[key];
  turtle = { x: Number(state.x ?? 0), y: Number(state.y ?? 0), r: Number(state.r ?? 0) };
  const running = state.state !== "idle";
  $("Command2").textContent = running ? STOP : RUN;
  $("Command2").title = running ? "描画プログラムを停止" : "描画プログラムを実行";
  $("Command1").disabled = $("Command3").disabled = $("Command4").disabled = running;
  if (state.state === "held") mark(state.nextLine, "current");
  else if (running) mark(state.line, "current");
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

function run() {
  if (state.state !== "idle") return;
  $("hint").textContent = "";
  worker.postMessage({ type: "start", name: current.name, program: programBytes() });
}
function stop() { if (state.state !== "idle") worker.postMessage({ type: "stop" }); }
function step() { $("hint").textContent = ""; worker.postMessage({ type: "step", name: current.name, program: programBytes() }); }
function resume() { worker.postMessage({ type: "resume" }); }
function single() { if (state.state === "idle") worker.postMessage({ type: "single", display: $("Text1").value }); }
function clear() { if (state.state === "idle") worker.postMessage({ type: "clear" }); }

async function pngBlob(pixels = rgba) {
  const c = new OffscreenCanvas(WIDTH, HEIGHT);
  c.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(pixels), WIDTH, HEIGHT), 0, 0);
  return c.convertToBlob({ type: "image/png" });
}

$("Command1").onclick = () => $("file-input").click();
$("file-input").onchange = async () => {
  const file = $("file-input").files[0];
  if (!file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  await (await db).put("programs", { name: file.name, bytes, encoding: decode(bytes).encoding, date: Date.now() });
  await openProgram(file.name);
};
$("Command2").onclick = () => (state.state === "idle" ? run() : stop());
$("Command3").onclick = clear;
$("Command4").onclick = single;
$("Command7").onclick = () => $("about").showModal();
$("Command6").onclick = () => window.open("help/DORuzaViraz.html", "_blank", "noopener");
$("copy").onclick = async () => navigator.clipboard?.write?.([new ClipboardItem({ "image/png": await pngBlob() })]);
$("save-png").onclick = async () => download(current.name.replace(/\.[^.]*$/, "") + ".png", await pngBlob(), "image/png");
$("save-svg").onclick = () => worker.postMessage({ type: "svg" });
function saveSvg(svg) {
  if (!svg) { $("hint").textContent = "線が多すぎるため、SVG では保存できません。"; return; }
  download(current.name.replace(/\.[^.]*$/, "") + ".svg", svg, "image/svg+xml");
}
$("show-program").onclick = () => { $("program-window").hidden = !$("program-window").hidden; };
$("tb-run").onclick = run;
$("tb-stop").onclick = stop;
$("tb-step").onclick = step;
$("tb-resume").onclick = resume;
$("tb-save").onclick = saveProgram;
$("tb-download").onclick = () => download(current.name, programBytes());
$("tb-download-all").onclick = async () => {
  for (const p of await (await db).getAll("programs")) download(p.name, p.bytes);
};
$("program-list").onchange = () => openProgram($("program-list").value);
$("rename").onclick = async () => {
  const name = prompt("新しい名前", current.name);
  if (!name || name === current.name) return;
  const old = current.name;
  current.name = name;
  await saveProgram();
  await (await db).delete("programs", old);
  $("Text5").value = name;
  await listPrograms();
};
$("delete").onclick = async () => {
  if (!confirm(`「${current.name}」を削除しますか？`)) return;
  await (await db).delete("programs", current.name);
  await openProgram(EXAMPLES[0]);
};
$("Text5").onchange = () => openProgram($("Text5").value);
$("turtle").onchange = schedulePaint;
const pace = $("pace");
pace.append(new Option("最速", "0"), ...Array.from({ length: 30 }, (_, i) => new Option(String(i + 1), String(i + 1))));
pace.onchange = () => worker.postMessage({ type: "pace", perSecond: Number(pace.value) });

// F5 runs, F10 steps, Esc stops, F2 shows the program; none while an input
// method is composing, and no shortcut the browser keeps (Ctrl+W).
document.addEventListener("keydown", (e) => {
  if (e.isComposing || e.keyCode === 229) return;
  const act = { F5: run, F10: step, Escape: stop, F2: () => $("show-program").click() }[e.key];
  if (!act || e.ctrlKey || e.altKey || e.metaKey) return;
  e.preventDefault();
  act();
});
window.addEventListener("beforeunload", (e) => { if (current.dirty) { saveProgram(); e.preventDefault(); } });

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
// For the page's tests: the editor's text, put and read as a user types it.
window.pzTest = {
  setProgram: (text) => setTextAsTyped(text),
  text: () => editor.state.doc.toString(),
  // The bytes a run of the editor's text is given.
  bytes: () => programBytes(),
  // Runs `text` through the worker as the run button does: milliseconds
  // from the click to the end of the run.
  async timeRun(text) {
    setTextAsTyped(text);
    const ended = new Promise((resolve) => { runEnded = resolve; });
    const t0 = performance.now();
    run();
    await ended;
    runEnded = () => {};
    return performance.now() - t0;
  },
};
function setTextAsTyped(text) {
  editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: text } });
}

// ---------------------------------------------------------------- start

paint();
if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});
worker.postMessage({ type: "load", wasm: await wasm });
await openProgram(new URLSearchParams(location.search).get("program") ?? "demo1.txt");
await readyPromise;
document.body.dataset.ready = "true";
document.body.dataset.readyMs = String(Math.round(performance.now()));
