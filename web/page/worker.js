// The page's worker: one engine, driven by the page's messages. Every state
// and rule of a run is the session's inside the module, on the worker's
// clock (performance.now()): the worker hands each message on as one call,
// shows what that call reported, and calls for the next batch when the
// session says it is due (at once at the fastest pace, where a batch takes
// about 10 ms so that a message, 停止 above all, is taken within one; at a
// slow pace when the next statement is due).
//
// Messages in: {type: "run" | "step", name, program} (実行 and 次の文), "stop", "hold",
// "resume", {type: "pace", perSecond}, {type: "single", display}, "clear", "svg".
// Messages out: {type: "ready", nomemMessage}, {type: "progress", state,
// change}, {type: "ended", state, change} and, when asked, {type: "svg",
// svg} (a Blob, or "" when the drawing's lines are not all known). A change
// is the drawing's pixels changed since the last message, as engine.js's
// `changed` gives them (the whole drawing in the first), or none.
import { createEngine, keyIndex, putChange, REPORT, WIDTH, HEIGHT } from "./engine.js";

let module = null;
let engine = null;
let nomemMessage = "";
let perSecond = 0;  // the pace last asked for, for a fresh module
let timer = 0;
// What the page was last shown: the state, the drawing and the store's
// bytes, which a fresh module takes when memory runs out.
let shown = null;
// The drawing as the page has it (RGBA), kept up to date with each change
// sent; none before the first.
let pixels = null;
// The time of the run since the last 実行 or 次の文 in its parts, in
// milliseconds, which bench/web.mjs reads through pzTiming(): from that
// message to the end's report (whole), in the module's calls (module: the
// start, the batches, the end) and in the reports to the page (reports).
// Waits of a slow pace or of a held run are in the whole.
let timing = null;
self.pzTiming = () => timing;
const newTiming = () => ({ from: performance.now(), module: 0, reports: 0, whole: 0 });
function timed(action) {
  const from = performance.now();
  const result = action();
  if (timing && !timing.whole) timing.module += performance.now() - from;
  return result;
}

async function fresh(storeFolder) {
  engine = await createEngine(module, storeFolder);
  nomemMessage = engine.keyMessage(keyIndex(engine, "nomem"));
  engine.setPace(perSecond);
}

function report(type) {
  const from = performance.now();
  const state = engine.state();
  let change = engine.changed();
  if (!pixels) {
    pixels = engine.rgba();
    change = { left: 0, top: 0, width: WIDTH, height: HEIGHT, rgba: pixels.slice() };
  } else if (change) {
    putChange(pixels, change);
  }
  shown = { state, rgba: pixels, store: engine.storeBytes() };
  postMessage({ type, state, change }, change ? [change.rgba.buffer] : []);
  if (!timing || timing.whole) return;
  const now = performance.now();
  timing.reports += now - from;
  if (type === "ended") timing.whole = now - timing.from;
}

// Shows what a call reported, then waits for the next batch.
function show(reports) {
  if (reports & REPORT.ended) report("ended");
  else if (reports & (REPORT.progressed | REPORT.stateChanged)) report("progress");
  schedule();
}

// Memory ran out: the module is spent. A fresh one takes the drawing, the
// store and the fields (the turtle's among them) as the page was last shown
// them, and the pace; the page is told
// of the end with nomem and keeps everything else it showed, the drawing
// among them.
async function outOfMemory() {
  cancel();
  const kept = shown;
  const folder = engine.storeFolder;
  engine = null;  // messages meanwhile go nowhere
  folder.dir.contents.clear();
  await fresh(folder);
  if (kept) {
    engine.setRgba(kept.rgba);
    engine.changed();  // the page shows these already
    engine.setStoreBytes(kept.store);
    for (const field of ["display", "x", "y", "r", "pen"]) engine.setField(field, kept.state[field] ?? "");
  }
  const state = { ...kept?.state, key: "nomem", message: nomemMessage, state: "idle", nextLine: 0, hint: "",
                  warnings: [], nomem: true };
  shown = { state, rgba: kept?.rgba, store: kept?.store };
  postMessage({ type: "ended", state });
}

function guarded(action) {
  try {
    action();
  } catch (fault) {
    if (fault instanceof WebAssembly.RuntimeError) outOfMemory();
    else throw fault;
  }
}

// The next batch when the session wants it: when due at once, through a
// message to itself (a timer of 0 ms waits 4 ms once timers nest, a third
// of a batch), which still lets the page's messages in first; else on a
// timer to the time it is due (a batch that comes early runs nothing and
// asks again).
const nextBatch = new MessageChannel();
nextBatch.port1.onmessage = () => { if (fastest) tick(); };
let fastest = false;
function cancel() {
  clearTimeout(timer);
  fastest = false;
}
function schedule() {
  cancel();
  const due = engine.nextBatch();
  if (due < 0) return;
  const wait = due - performance.now();
  if (wait > 0) timer = setTimeout(tick, wait);
  else { fastest = true; nextBatch.port2.postMessage(0); }
}

function tick() {
  fastest = false;
  if (engine) guarded(() => show(timed(() => engine.batch())));
}

onmessage = async ({ data }) => {
  if (data.type === "load") {
    // the page's compiled module itself, or its bytes
    module = data.module instanceof WebAssembly.Module ? data.module : await WebAssembly.compile(data.wasm);
    await fresh();
    postMessage({ type: "ready", nomemMessage });
    report("progress");
    return;
  }
  if (!engine) return;
  guarded(() => {
    switch (data.type) {
      case "run":
        timing = newTiming();
        return show(timed(() => engine.run(data.name, data.program)));
      case "step":
        timing = newTiming();
        return show(timed(() => engine.step(data.name, data.program)));
      case "stop": return show(engine.stop());
      case "hold": return show(engine.hold());
      case "resume": return show(engine.resume());
      case "pace":
        perSecond = data.perSecond;
        return show(engine.setPace(perSecond));
      case "single":
        // the statement's whole effect is shown as a run's end is: fields,
        // drawing and the store's variables
        engine.setDisplay(data.display);
        engine.single();
        report("ended");
        return schedule();
      case "svg":  // made when asked for: a long drawing's SVG is large
        return postMessage({ type: "svg", svg: engine.svgBlob() ?? "" });
      case "clear": return show(engine.clear());
    }
  });
};
