// Programs kept in the browser: each a record of IndexedDB's "programs"
// store, {name, bytes, encoding, date, draft?, handle?}: the bytes as last
// saved, in the program's own encoding ("utf-8", "utf-8-bom" or
// "shift_jis"), the text typed since (kept as it is typed, with its line
// ends) and, for a file opened from the device through the File System
// Access API, its handle. The built-in examples are listed beside them and
// become records when edited.
//
// Invariant: a program's saved bytes change only when it is saved, and then
// to bytes that a run reads as the text shown; a Shift_JIS file comes back
// byte for byte where its text is unchanged, each line with its own line end.
// One tab edits a program at a time (a Web Lock per name); another tab
// opening it shows it read-only, is told why, and may edit once the lock is
// free. Every change is announced to the other tabs (BroadcastChannel).
import { StateField, StateEffect } from "@codemirror/state";
import { openShelf } from "./shelf.js";

// What went wrong, for the user: a full storage named as such.
export function failure(e) {
  if (e?.name === "QuotaExceededError") return "ブラウザーの保存領域が足りません。";
  return `プログラムを保存できませんでした。\n${e?.message ?? e}`;
}

export const EXAMPLES = ["demo1.txt", "grid.txt", "spiral.txt", "star.txt", "tree.txt"];
const BOM = [0xef, 0xbb, 0xbf];
const DRAFT_MS = 300;
// The largest file opened from the device: the largest the desktop's
// program window edits.
const EDITABLE_BYTES = 2 << 20;

// ---------------------------------------------------------------- line ends

// The end of each line but the last ("\n", "\r\n" or "\r"), as the file had
// them, through every edit: a line break deleted takes its end with it, one
// typed or pasted gets the file's most frequent end (LF when it has none).
const setEnds = StateEffect.define();
export const lineEnds = StateField.define({
  create: () => ({ ends: [], usual: "\n" }),
  update(value, tr) {
    for (const e of tr.effects) if (e.is(setEnds)) return e.value;
    if (!tr.docChanged) return value;
    const spans = [];
    tr.changes.iterChanges((fromA, toA, fromB, toB, inserted) => spans.push([fromA, toA, inserted.lines - 1]));
    let ends = value.ends;
    const old = tr.startState.doc;
    for (let i = spans.length - 1; i >= 0; --i) {  // from the last, so earlier lines keep their numbers
      const [fromA, toA, added] = spans[i];
      const first = old.lineAt(fromA).number, last = old.lineAt(toA).number;
      ends = ends.slice(0, first - 1).concat(new Array(added).fill(value.usual), ends.slice(last - 1));
    }
    return { ends, usual: value.usual };
  },
});

// The effect that gives another state the line ends `state` keeps.
export const keptEnds = (state) => setEnds.of(state.field(lineEnds));

// The text split at LF, CR LF and CR as a run splits it: its lines joined
// by "\n", each line's end and the most frequent one.
export function splitLines(text) {
  const ends = [], counts = { "\n": 0, "\r\n": 0, "\r": 0 };
  const lines = text.replace(/\r\n|\r|\n/g, (end) => { ends.push(end); ++counts[end]; return "\n"; });
  let usual = "\n";
  for (const end of ["\r\n", "\r"]) if (counts[end] > counts[usual]) usual = end;
  return { lines, ends, usual };
}

// The editor's text with each line's own end.
export function textWithEnds(state) {
  const { ends, usual } = state.field(lineEnds);
  const doc = state.doc, parts = [];
  for (let n = 1; n <= doc.lines; ++n) {
    parts.push(doc.line(n).text);
    if (n < doc.lines) parts.push(ends[n - 1] ?? usual);
  }
  return parts.join("");
}

// ---------------------------------------------------------------- encodings

function sameBytes(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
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

// A file's bytes read as a run reads them (the module's rule): the text
// with its line ends, the encoding, and whether the text written back in
// that encoding gives exactly these bytes (a Shift_JIS file may hold bytes
// that are no character, or one of CP932's duplicate codes).
export function readProgramFile(tools, bytes) {
  const { text, encoding } = tools.decodeProgram(bytes);
  const exact = encoding !== "shift_jis" || sameBytes(tools.encodeShiftJis(text), bytes);
  return { text, encoding, exact, unreadable: encoding === "shift_jis" && text.includes("\uFFFD") };
}

// The bytes of `text` in `encoding`, or null when Shift_JIS cannot hold it
// so that it reads back the same.
export function encodeProgram(tools, text, encoding) {
  if (encoding === "shift_jis") return tools.encodeShiftJis(text);
  const utf8 = new TextEncoder().encode(text);
  if (encoding !== "utf-8-bom") return utf8;
  const out = new Uint8Array(BOM.length + utf8.length);
  out.set(BOM);
  out.set(utf8, BOM.length);
  return out;
}

// A name a program may have: also a file's name when it is downloaded.
export function nameProblem(name) {
  if (!name) return "名前が空です。";
  if (/[\/\\\u0000-\u001f\u007f]/.test(name)) return "名前に「/」「\\」や制御文字は使えません。";
  if (name === "." || name === "..") return "この名前は使えません。";
  if (name.length > 200) return "名前が長すぎます。";
  return null;
}

// ---------------------------------------------------------------- the programs

// `view`: the editor (with `lineEnds` among its extensions); `tools`: the
// module's page instance (or one whose calls can be made once the promise
// `tools.ready` is kept: a program is shown only then); `hooks`:
// setText(text) puts a text without counting as an edit, setReadOnly(bool),
// told(message) shows a message, listed(entries) shows the list of {name,
// unsaved, builtIn}, opened(name); `shelf`: the opening of the programs'
// store (openShelf), begun here unless given.
export class Programs {
  constructor(view, tools, hooks, shelf = openShelf()) {
    this.view = view;
    this.tools = tools;
    this.hooks = hooks;
    this.notice = "";  // what the user is told whatever program is open
    this.db = shelf.then((db) => {
      if (db.inMemory) {
        this.notice = "このブラウザーにはプログラムを保存できません。ページを閉じると、プログラムは失われます。";
        hooks.told(this.notice);
      }
      return db;
    });
    navigator.storage?.persist?.().catch(() => {});
    this.current = null;     // {name, bytes, encoding, exact, unreadable, handle, fromDevice}
    this.dirty = false;      // text typed since the last save
    this.readOnly = false;   // another tab edits it
    this.draftTimer = 0;
    this.lock = null;        // {release, abort} of the current name's lock
    this.opening = 0;
    this.claimed = Promise.resolve();  // the lock of the program opened early settled
    this.channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("pz-programs") : null;
    if (this.channel) this.channel.onmessage = ({ data }) => this.heard(data);
  }

  async record(name) { return (await this.db).get("programs", name); }

  async list() {
    const records = await (await this.db).getAll("programs");
    const kept = new Map(records.map((r) => [r.name, r]));
    const names = [...new Set([...kept.keys(), ...EXAMPLES])];
    this.hooks.listed(names.map((name) => ({ name, unsaved: Boolean(kept.get(name)?.draft != null),
                                             builtIn: EXAMPLES.includes(name) })));
  }

  // The bytes a run reads: the saved ones while nothing was typed, else the
  // text in UTF-8 (which a run reads as the same text), made once for each
  // version of the text.
  runBytes() {
    if (this.current?.bytes && !this.dirty) return this.current.bytes;
    const doc = this.view.state.doc;
    if (this.encoded?.doc !== doc) this.encoded = { doc, bytes: utf8Bytes(doc) };
    return this.encoded.bytes;
  }

  // A built-in example's bytes, or null when there is none of that name.
  async example(name) {
    if (!EXAMPLES.includes(name)) return null;
    const response = await fetch(`examples/${encodeURIComponent(name)}`);
    return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
  }

  // Opens `name`: its draft if it has one, else its saved bytes, else the
  // example of that name, else a new, empty program. With `early` (the
  // page's start, before there is an editor to type in) it is shown
  // read-only at once while its lock is asked for, and shown again, from
  // its record as it stands then, once this tab has the lock; `claimed`
  // is kept when that is settled.
  async open(name, { early = false } = {}) {
    const ticket = ++this.opening;
    await this.flushDraft();
    const claiming = this.claim(name);
    if (early) {
      await this.show(name, false);
      this.claimed = claiming.then((editable) => this.claimedFor(name, editable, ticket));
      return;
    }
    await this.claimedFor(name, await claiming, ticket);
  }

  async claimedFor(name, editable, ticket) {
    if (ticket !== this.opening) return;
    await this.show(name, editable);
    if (!editable) this.hooks.told(`「${name}」は別のタブで編集中です。読み取り専用で開いています。`);
  }

  async show(name, editable) {
    // the example's bytes asked for beside the record, which mostly has none
    const example = this.example(name);
    example.catch(() => {});  // awaited, and its failure told, only where there is no record
    const kept = await this.record(name);
    const bytes = kept?.bytes ?? await example;
    await this.tools.ready;
    const file = bytes ? readProgramFile(this.tools, bytes) : { text: "", encoding: "utf-8", exact: true, unreadable: false };
    this.current = { name, bytes, encoding: bytes ? file.encoding : kept?.encoding ?? "utf-8", exact: file.exact, unreadable: file.unreadable,
                     handle: kept?.handle ?? null, fromDevice: Boolean(kept?.fromDevice) };
    this.dirty = kept?.draft != null;
    this.put(this.dirty ? kept.draft : file.text);
    this.readOnly = !editable;
    this.hooks.setReadOnly(this.readOnly);
    this.hooks.opened(name);
    if (this.notice) this.hooks.told(this.notice);
    await this.list();
  }

  put(text) {
    const { lines, ends, usual } = splitLines(text);
    this.hooks.setText(lines, setEnds.of({ ends, usual }));
  }

  // The user typed: the text is kept shortly after, unsaved.
  edited() {
    if (this.readOnly || !this.current) return;
    this.dirty = true;
    clearTimeout(this.draftTimer);
    this.draftTimer = setTimeout(() => this.flushDraft().catch((e) => this.hooks.told(failure(e))), DRAFT_MS);
  }

  async flushDraft() {
    clearTimeout(this.draftTimer);
    this.draftTimer = 0;
    if (!this.dirty || this.readOnly || !this.current) return;
    const { name, bytes, encoding, handle, fromDevice } = this.current;
    const draft = textWithEnds(this.view.state);
    const kept = await this.record(name);
    // Typed back to the saved text: nothing is unsaved any more.
    const saved = bytes && sameBytes(encodeProgram(this.tools, draft, encoding), bytes);
    if (saved) this.dirty = false;
    if (saved ? kept?.draft == null : kept?.draft === draft) return this.list();
    await (await this.db).put("programs", { name, bytes, encoding, date: Date.now(), draft: saved ? undefined : draft, handle, fromDevice });
    this.announce(name);
    await this.list();
  }

  // The text's bytes for a save in the program's encoding; a Shift_JIS
  // program that cannot be written back exactly is offered UTF-8 instead.
  // Null when the user declines.
  bytesToSave() {
    const { name, bytes, exact, unreadable } = this.current;
    let { encoding } = this.current;
    if (!this.dirty && bytes) return { bytes, encoding };
    const text = textWithEnds(this.view.state);
    let out = encoding !== "shift_jis" || exact ? encodeProgram(this.tools, text, encoding) : null;
    if (!out) {
      const question = unreadable
        ? `「${name}」は UTF-8 としても Shift_JIS としても読めないバイトを含みます。\nUTF-8 で保存すると、読めないバイトは「\uFFFD」になります。UTF-8 で保存しますか？`
        : `「${name}」には Shift_JIS でそのまま書き戻せない文字があります。\nUTF-8 で保存しますか？`;
      if (!confirm(question)) return null;
      encoding = "utf-8";
      out = encodeProgram(this.tools, text, encoding);
    }
    return { bytes: out, encoding };
  }

  // Saves the program in the browser and, when it came from the device,
  // back to its file: through its handle where the browser has one, else
  // as a download of that name. False when nothing was saved.
  async save({ writeFile, download }) {
    if (this.readOnly || !this.current) return false;
    const saved = this.bytesToSave();
    if (!saved) return false;
    clearTimeout(this.draftTimer);
    const { name, handle, fromDevice } = this.current;
    await (await this.db).put("programs", { name, bytes: saved.bytes, encoding: saved.encoding, date: Date.now(), handle, fromDevice });
    const file = readProgramFile(this.tools, saved.bytes);
    Object.assign(this.current, { bytes: saved.bytes, encoding: saved.encoding, exact: file.exact, unreadable: file.unreadable });
    this.dirty = false;
    this.announce(name);
    await this.list();
    if (handle) {
      const problem = await writeFile(handle, saved.bytes);
      this.hooks.told(problem ? `「${name}」をファイルに保存できませんでした。\n${problem}` : "保存しました");
    } else {
      if (fromDevice) download(name, saved.bytes);
      this.hooks.told("保存しました");
    }
    return true;
  }

  // The current program's bytes to download, in its own encoding.
  currentBytes() { return this.readOnly || !this.dirty ? this.current.bytes ?? new Uint8Array() : this.bytesToSave()?.bytes; }

  // Every kept program as {name, bytes}: its text as shown (a draft
  // included) in its own encoding, UTF-8 where Shift_JIS cannot hold it.
  async everyProgram() {
    const records = await (await this.db).getAll("programs");
    return records.map((r) => {
      if (r.draft == null) return { name: r.name, bytes: r.bytes ?? new Uint8Array(), changed: false };
      const bytes = encodeProgram(this.tools, r.draft, r.encoding);
      return { name: r.name, bytes: bytes ?? encodeProgram(this.tools, r.draft, "utf-8"), changed: !bytes };
    });
  }

  // A file from the device: kept under its own name (the user is asked
  // before a different program of that name is replaced) and opened.
  async add(name, bytes, { handle = null } = {}) {
    if (bytes.length > EDITABLE_BYTES) {
      this.hooks.told(`「${name}」は大きすぎるため開けません（${EDITABLE_BYTES >> 20} MB まで）。`);
      return false;
    }
    const problem = nameProblem(name);
    if (problem) { this.hooks.told(problem); return false; }
    if (await this.heldElsewhere(name)) { this.hooks.told(`「${name}」は別のタブで編集中です。`); return false; }
    const kept = await this.record(name);
    const sameAsKept = kept && kept.draft == null && sameBytes(kept.bytes, bytes);
    if (kept && !sameAsKept && !confirm(`「${name}」はすでにあります。置き換えますか？`)) return false;
    if (this.current?.name === name) this.dirty = false;
    const file = readProgramFile(this.tools, bytes);
    await (await this.db).put("programs", { name, bytes, encoding: file.encoding, date: Date.now(), handle, fromDevice: true });
    this.announce(name);
    await this.open(name);
    return true;
  }

  async rename(to) {
    const from = this.current?.name;
    if (!from || to === from) return false;
    const problem = nameProblem(to);
    if (problem) { this.hooks.told(problem); return false; }
    if (this.readOnly || await this.heldElsewhere(to)) { this.hooks.told(`「${this.readOnly ? from : to}」は別のタブで編集中です。`); return false; }
    if ((await this.record(to) || EXAMPLES.includes(to)) && !confirm(`「${to}」はすでにあります。置き換えますか？`)) return false;
    await this.flushDraft();
    const kept = await this.record(from);
    const moved = { name: to, bytes: kept?.bytes ?? this.current.bytes, encoding: kept?.encoding ?? this.current.encoding,
                    date: Date.now(), draft: kept?.draft, fromDevice: false };
    const db = await this.db;
    const tx = db.transaction("programs", "readwrite");
    await Promise.all([tx.store.put(moved), tx.store.delete(from), tx.done]);
    this.dirty = false;
    this.announce(from);
    this.announce(to);
    await this.open(to);
    return true;
  }

  async remove() {
    const name = this.current?.name;
    if (!name) return false;
    if (this.readOnly) { this.hooks.told(`「${name}」は別のタブで編集中です。`); return false; }
    const builtIn = EXAMPLES.includes(name);
    if (!await this.record(name)) {
      this.hooks.told(builtIn ? `「${name}」は組み込みの例です。削除できません。` : `「${name}」はまだ保存されていません。`);
      return false;
    }
    const question = builtIn ? `「${name}」への変更を削除して、元の例に戻しますか？` : `「${name}」を削除しますか？`;
    if (!confirm(question)) return false;
    clearTimeout(this.draftTimer);
    this.dirty = false;
    await (await this.db).delete("programs", name);
    this.announce(name);
    await this.open(builtIn ? name : EXAMPLES[0]);
    this.hooks.told(builtIn ? `「${name}」を元の例に戻しました。` : `「${name}」を削除しました。`);
    return true;
  }

  // ------------------------------------------------------------ one tab at a time

  // Takes the lock of `name` for this tab, releasing the one it held: true
  // when it has it now; otherwise the tab waits for it in the background
  // and may edit once the other tab lets go. Without Web Locks every tab
  // edits.
  async claim(name) {
    if (this.lock?.name === name) return this.lock.held;  // held already, or waited for
    this.lock?.release();
    this.lock = null;
    if (!navigator.locks) return true;
    const key = `pz-program:${name}`;
    const hold = () => new Promise((release) => { this.lock = { name, held: true, release }; });
    const now = await new Promise((resolve) => {
      navigator.locks.request(key, { ifAvailable: true }, (lock) => {
        resolve(Boolean(lock));
        return lock ? hold() : undefined;
      }).catch(() => resolve(true));
    });
    if (now) return true;
    const controller = new AbortController();
    this.lock = { name, held: false, release: () => controller.abort() };
    navigator.locks.request(key, { signal: controller.signal }, async () => {
      if (this.lock?.name !== name) return undefined;  // moved on meanwhile: let go at once
      const held = hold();
      await this.show(name, true);
      this.hooks.told(`「${name}」を編集できるようになりました。`);
      return held;
    }).catch(() => {});
    return false;
  }

  async heldElsewhere(name) {
    if (!navigator.locks?.query) return false;
    if (this.current?.name === name && !this.readOnly) return false;
    const { held } = await navigator.locks.query();
    return held.some((l) => l.name === `pz-program:${name}`);
  }

  announce(name) { this.channel?.postMessage({ type: "changed", name }); }

  // Another tab changed `name`: the list shows it, and a tab that shows
  // the program read-only shows its new text.
  async heard({ type, name }) {
    if (type !== "changed") return;
    if (this.readOnly && this.current?.name === name) await this.show(name, false);
    else await this.list();
  }
}
