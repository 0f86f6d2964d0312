// The module's instance on the page itself, for what the editor asks
// synchronously: the items of lines, reading a program file, writing
// Shift_JIS. A call that runs out of the module's memory (a trap, there
// being no exceptions in it) gives the answer for "cannot" (no items, no
// bytes) and a fresh instance takes over, so the editor goes on.
import { createEngine } from "./engine.js";

export async function createTools(module) {
  let engine = await createEngine(module);
  let renewing = null;
  const guarded = (call, cannot) => (...args) => {
    if (!renewing) {
      try {
        return call(engine, ...args);
      } catch (fault) {
        if (!(fault instanceof WebAssembly.RuntimeError)) throw fault;
        renewing = createEngine(module).then((fresh) => { engine = fresh; renewing = null; });
      }
    }
    if (cannot instanceof Error) throw cannot;
    return cannot;
  };
  const memory = new Error("メモリが足りません。");
  return {
    lineItems: guarded((e, text) => e.lineItems(text), new Int32Array(0)),
    decodeProgram: guarded((e, bytes) => e.decodeProgram(bytes), memory),
    encodeShiftJis: guarded((e, text) => e.encodeShiftJis(text), null),
  };
}
