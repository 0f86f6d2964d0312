// The module as JavaScript sees it: one instance of the interpreter's host
// over an in-memory file system (the WASI shim of @bjorn3/browser_wasi_shim),
// with the exports wrapped into plain calls. Used by the page's worker, by
// window.pz.run and by the tests under node.
//
// Every move of a run (start, batch, hold, resume, step, stop, single,
// clear, pace) is one call of the session inside the module, and returns the
// session's reports as bits (REPORT); `nextBatch` says when the session
// wants its next batch on the engine's clock. The caller keeps no state of
// the run: it calls, and shows what was reported.
import { WASI, File, OpenFile, ConsoleStdout, PreopenDirectory } from "@bjorn3/browser_wasi_shim";

const utf8 = new TextEncoder();
const fromUtf8 = new TextDecoder("utf-8");

export const WIDTH = 429;
export const HEIGHT = 197;
// The store's file in its folder.
const STORE_FILE = "PzTemp.txt";

// What a move reported: progress to show (fields, drawing), a change of
// state, the end of a run.
export const REPORT = { progressed: 1, stateChanged: 2, ended: 4 };

// An engine on `module` (a compiled WebAssembly.Module). `storeFolder` is a
// PreopenDirectory (by default a new, empty one). `now` is the clock of the
// pace and the frames, in milliseconds; tests give one of their own.
export async function createEngine(module, storeFolder = new PreopenDirectory("/store", []), { now = () => performance.now() } = {}) {
  const wasi = new WASI([], [], [
    new OpenFile(new File([])),
    ConsoleStdout.lineBuffered(() => {}),
    ConsoleStdout.lineBuffered(() => {}),
    storeFolder,
  ], { debug: false });
  // The pieces of an output the module writes (pz.write), while one is asked for.
  let pieces = null;
  const write = (ptr, length) => pieces?.push(new Uint8Array(x.memory.buffer, ptr, length).slice());
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport, pz: { now, write } });
  wasi.initialize(instance);
  const x = instance.exports;
  const host = x.pz_new();
  const bytesAt = (ptr, length) => new Uint8Array(x.memory.buffer, ptr, length);
  const text = (ptr) => fromUtf8.decode(bytesAt(ptr, x.pz_out_length(host)));
  const bytes = (ptr) => bytesAt(ptr, x.pz_out_length(host)).slice();
  const put = (data) => {
    const ptr = x.pz_buffer(host, data.length);
    bytesAt(ptr, data.length).set(data);
  };
  // The name then the program's bytes, as pz_start and pz_step take them,
  // each copied straight into the module's buffer.
  const putProgram = (name, program) => {
    const n = utf8.encode(name);
    const p = typeof program === "string" ? utf8.encode(program) : program;
    const into = bytesAt(x.pz_buffer(host, n.length + p.length), n.length + p.length);
    into.set(n);
    into.set(p, n.length);
    return n.length;
  };
  const keyName = (key) => text(x.pz_key_name(host, key));
  return {
    storeFolder,
    keyName,
    keyMessage: (key) => text(x.pz_key_message(host, key)),
    start: (name, program) => x.pz_start(host, putProgram(name, program)),
    // 実行: starts a run when idle, lets a held run go on.
    run: (name, program) => x.pz_run(host, putProgram(name, program)),
    batch: () => x.pz_batch(host),
    // When the next batch is due, on the engine's clock; -1: none is.
    nextBatch: () => x.pz_next_batch(host),
    hold: () => x.pz_hold(host),
    resume: () => x.pz_resume(host),
    step: (name, program) => x.pz_step(host, putProgram(name, program)),
    stop: () => x.pz_stop(host),
    single: () => x.pz_single(host),
    clear: () => x.pz_clear(host),
    // Statements a second (1 to 30), 0 for the fastest pace.
    setPace: (perSecond) => x.pz_set_pace(host, perSecond),
    // At most `steps` statements a run (0: no limit), as pz-run --max-steps.
    setStepLimit: (steps) => x.pz_set_step_limit(host, steps),
    // Puts a text into the panel's field `name` (as state() names them).
    setField: (name, text) => x.pz_set_field(host, putProgram(name, text)),
    setDisplay: (statement) => { put(utf8.encode(statement)); x.pz_set_display(host); },
    state: () => JSON.parse(text(x.pz_state(host))),
    runJson: () => JSON.parse(text(x.pz_run_json(host))),
    store: () => bytes(x.pz_store(host)),
    // The store file's bytes as they stand (a copy), read beside the module,
    // so that they can be had when the module has run out of memory.
    storeBytes: () => storeFolder.dir.contents.get(STORE_FILE)?.data.slice() ?? new Uint8Array(),
    // Puts bytes kept from an earlier instance into the store file.
    setStoreBytes: (kept) => {
      const file = storeFolder.dir.contents.get(STORE_FILE);
      if (file) file.data = new Uint8Array(kept);
    },
    // The SVG as a Blob, made piece by piece (the document of a long
    // drawing need not fit the module's memory); null when the drawing's
    // lines are not all known.
    svgBlob: () => {
      pieces = [];
      try {
        return x.pz_write_svg(host) ? new Blob(pieces, { type: "image/svg+xml" }) : null;
      } finally {
        pieces = null;
      }
    },
    // The drawing as RGBA bytes (a copy), as ImageData wants them.
    rgba: () => new Uint8ClampedArray(bytes(x.pz_rgba(host)).buffer),
    // Paints RGBA bytes into the drawing (carrying it into a fresh instance).
    setRgba: (rgba) => {
      const argb = new Uint8Array(rgba.length);
      for (let o = 0; o < rgba.length; o += 4) {
        argb[o] = rgba[o + 2]; argb[o + 1] = rgba[o + 1]; argb[o + 2] = rgba[o]; argb[o + 3] = 255;
      }
      put(argb);
      x.pz_set_pixels(host);
    },
    // The pixels changed since the last call, which are forgotten:
    // {left, top, width, height, rgba} with the rectangle's RGBA bytes (a
    // copy) row by row, or null when none changed.
    changed: () => {
      const ptr = x.pz_changed(host);
      const [left, top, width, height] = new Int32Array(bytesAt(ptr, 16).slice().buffer);
      if (!(width > 0 && height > 0)) return null;
      return { left, top, width, height, rgba: new Uint8ClampedArray(bytesAt(ptr + 16, width * height * 4).slice().buffer) };
    },
    // The pieces of `text`'s lines (joined by "\n") as the run cuts them:
    // start, end (UTF-16 positions in `text`) and kind, three numbers each.
    lineItems: (text) => { put(utf8.encode(text)); return new Int32Array(bytes(x.pz_line_items(host)).buffer); },
    // A program file's bytes read as a run reads them: its text (line ends
    // as they stand) and its encoding, "utf-8", "utf-8-bom" or "shift_jis".
    decodeProgram: (data) => {
      put(data);
      const encoding = ["utf-8", "utf-8-bom", "shift_jis"][x.pz_decode_program(host)];
      return { text: text(x.pz_out(host)), encoding };
    },
    // The Shift_JIS bytes of `text` that a run reads back as the same text,
    // or null when there are none (a character without a code of its own).
    encodeShiftJis: (data) => {
      put(utf8.encode(data));
      return x.pz_encode_shift_jis(host) ? bytes(x.pz_out(host)) : null;
    },
  };
}

// Puts a change (as `changed` gives it) into `rgba`, the whole drawing's
// RGBA bytes.
export function putChange(rgba, { left, top, width, height, rgba: pixels }) {
  for (let y = 0; y < height; ++y)
    rgba.set(pixels.subarray(y * width * 4, (y + 1) * width * 4), ((top + y) * WIDTH + left) * 4);
}

// Runs `program` (a string or the file's bytes) in a fresh instance to its
// end or `maxSteps` statements, as `pz-run --json --max-steps N` does, and
// resolves to that object, with the drawing's RGBA pixels beside it. Memory
// that runs out ends it with nomem.
export async function runProgram(module, program, { maxSteps = 10_000_000, name = "program.txt" } = {}) {
  const engine = await createEngine(module);
  const nomemMessage = engine.keyMessage(keyIndex(engine, "nomem"));
  try {
    engine.setStepLimit(maxSteps);
    for (let reports = engine.start(name, program); !(reports & REPORT.ended);) reports = engine.batch();
    return { json: engine.runJson(), rgba: engine.rgba() };
  } catch (fault) {
    if (!(fault instanceof WebAssembly.RuntimeError)) throw fault;
    return { json: { key: "nomem", message: nomemMessage }, rgba: null };
  }
}

// The number of the key named `name`.
export function keyIndex(engine, name) {
  for (let k = 0; k < 64; ++k) if (engine.keyName(k) === name) return k;
  return -1;
}
