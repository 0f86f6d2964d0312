// The store of the programs kept in the browser: IndexedDB's database "pz",
// its store "programs" of records keyed by name (programs.js says what they
// hold); where the browser gives no IndexedDB (or refuses it), one in this
// page's memory with the same calls, marked `inMemory`. Opened at the
// page's start, beside the module's compile.
import { openDB, wrap } from "idb";

// The store, from `opening` (a promise of the IDBDatabase the page's head
// began to open, index.html's script, which makes the same store) or opened
// here.
export async function openShelf(opening = null) {
  try {
    if (opening) return wrap(await opening);
    return await openDB("pz", 1, { upgrade(d) { d.createObjectStore("programs", { keyPath: "name" }); } });
  } catch {
    const records = new Map();
    const store = {
      put: async (r) => { records.set(r.name, structuredClone(r)); },
      delete: async (name) => { records.delete(name); },
    };
    return {
      inMemory: true,
      get: async (_, name) => structuredClone(records.get(name)),
      getAll: async () => [...records.values()].map((r) => structuredClone(r)),
      put: (_, r) => store.put(r),
      delete: (_, name) => store.delete(name),
      transaction: () => ({ store, done: Promise.resolve() }),
    };
  }
}
