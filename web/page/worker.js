// The page's worker: one engine, driven by the page's messages, in the
// window's batches of about 10 ms, so that a message (停止 above all) is
// taken within one batch; progress goes back at most every 16 ms.
//
// Messages in: {type: "start" | "step", name, program}, "stop", "hold",
// "resume", {type: "pace", perSecond}, {type: "single", display}, "clear", "svg".
// Messages out: {type: "ready", nomemMessage}, {type: "progress", state,
// rgba}, {type: "ended", state, rgba} and, when asked, {type: "svg", svg}
// ("" when the drawing has too many lines for it).
import { createEngine, keyIndex } from "./engine.js";

const BATCH_MS = 10;
const FRAME_MS = 16;

let module = null;
let engine = null;
let nomemMessage = "";
let perSecond = 0;  // 0: the fastest pace
let timer = 0;
let lastShown = 0;
let lastRgba = null;  // the drawing after the last batch, for a fresh instance

async function fresh(storeFolder) {
  engine = await createEngine(module, storeFolder);
  nomemMessage = engine.keyMessage(keyIndex(engine, "nomem"));
  if (lastRgba) engine.setRgba(lastRgba);
}

function report(type) {
  const state = engine.state();
  const rgba = engine.rgba();
  lastRgba = rgba.slice();
  postMessage({ type, state, rgba }, [rgba.buffer]);
}

// Memory ran out: the module is spent. The page keeps what the last batch
// showed; a fresh module takes the drawing, the store's folder goes with it
// (the next run empties the store in any case).
async function outOfMemory() {
  cancel();
  const store = engine.storeFolder;
  store.dir.contents.clear();
  const rgba = lastRgba;
  await fresh(store);
  postMessage({ type: "ended", state: { key: "nomem", message: nomemMessage, state: "idle", nomem: true }, rgba });
}

function guarded(action) {
  try {
    action();
  } catch (fault) {
    if (fault instanceof WebAssembly.RuntimeError) outOfMemory();
    else throw fault;
  }
}

// The next batch: at the fastest pace at once, through a message to itself
// (a timer of 0 ms waits 4 ms once timers nest, a third of a batch), which
// still lets the page's messages in first; at a slow pace when it is due.
const nextBatch = new MessageChannel();
nextBatch.port1.onmessage = () => { if (fastest) tick(); };
let fastest = false;
function cancel() {
  clearTimeout(timer);
  fastest = false;
}
function schedule() {
  cancel();
  const state = engine.state().state;
  if (state !== "running") return;
  if (perSecond > 0) timer = setTimeout(tick, 1000 / perSecond);
  else { fastest = true; nextBatch.port2.postMessage(0); }
}

function tick() {
  fastest = false;
  guarded(() => {
    const key = engine.batch(BATCH_MS, perSecond > 0 ? 1 : 0, 0);
    const state = engine.state();
    if (state.state !== "running") return report("ended");
    const now = performance.now();
    if (perSecond > 0 || now - lastShown >= FRAME_MS) {
      lastShown = now;
      report("progress");
    }
    schedule();
  });
}

onmessage = async ({ data }) => {
  if (data.type === "load") {
    module = await WebAssembly.compile(data.wasm);
    await fresh();
    postMessage({ type: "ready", nomemMessage });
    report("progress");
    return;
  }
  if (!engine) return;
  guarded(() => {
    switch (data.type) {
      case "start":
        if (engine.state().state !== "idle") return;
        if (engine.start(data.name, data.program) !== 0 || engine.state().state !== "running") return report("ended");
        lastShown = performance.now();
        report("progress");
        return schedule();
      case "step": {
        cancel();
        engine.step(data.name, data.program);
        return report(engine.state().state === "idle" ? "ended" : "progress");
      }
      case "stop":
        cancel();
        engine.stop();
        return report("ended");
      case "hold":
        cancel();
        engine.hold();
        return report("progress");
      case "resume":
        engine.resume();
        return schedule();
      case "pace":
        perSecond = data.perSecond;
        return schedule();
      case "single":
        engine.setDisplay(data.display);
        engine.single();
        return report("ended");
      case "svg":  // made when asked for: a long drawing's SVG is large
        return postMessage({ type: "svg", svg: engine.svg() });
      case "clear":
        engine.clear();
        return report("progress");
    }
  });
};
