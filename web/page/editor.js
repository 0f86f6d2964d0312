// The program window's editor (CodeMirror 6): line numbers, undo, the
// running or failed line marked, each line's own line end kept (lineEnds)
// and the run's colours. The page loads this file once it is ready: the
// editor's library is the largest part of the page and its first layout
// takes long, while nothing of the start needs it (the text put before it
// is there waits in a state of its own, which the editor takes over).
import { EditorView, lineNumbers, keymap, Decoration } from "@codemirror/view";
import { EditorState, StateField, StateEffect, Compartment } from "@codemirror/state";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { itemColours } from "./highlight.js";
import { lineEnds, keptEnds } from "./programs.js";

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

const lockedText = [EditorState.readOnly.of(true), EditorView.editable.of(false)];

// The editor in `parent`, taking over `early` (the text and line ends put
// so far) read-only or not; `lineItems` colours it, `edited()` is called
// after each change the user makes (not after setText).
export function createEditor(parent, { early, readOnly, lineItems, edited }) {
  const editable = new Compartment();
  let loading = false;
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: early.doc,
      extensions: [lineNumbers(), history(), keymap.of([...defaultKeymap, ...historyKeymap]), lineMarks, lineEnds,
        itemColours(lineItems), editable.of(readOnly ? lockedText : []),
        EditorView.updateListener.of((u) => { if (u.docChanged && !loading) edited(); })],
    }),
  });
  view.dispatch({ effects: keptEnds(early) });
  return {
    view,
    // Puts `text` (its line ends as the effect `ends` gives them) in place of
    // the editor's text, as no edit of the user's.
    setText(text, ends) {
      loading = true;
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, effects: ends });
      loading = false;
    },
    setReadOnly(locked) { view.dispatch({ effects: editable.reconfigure(locked ? lockedText : []) }); },
    editable: () => view.state.facet(EditorView.editable),
    // Marks `line` (0: no line) as running or failed (`kind`), scrolling to
    // it when it is out of view and `scroll` says so, in one update.
    mark(line, kind, scroll) {
      const effects = [markLine.of({ line, kind })];
      if (scroll && line && line <= view.state.doc.lines)
        effects.push(EditorView.scrollIntoView(view.state.doc.line(line).from, { y: "nearest" }));
      view.dispatch({ effects });
    },
    // The user's edits, for the page's tests: the whole text typed anew,
    // the first `search` replaced by `insert`.
    type(text) { view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } }); },
    replace(search, insert) {
      const at = view.state.doc.toString().indexOf(search);
      if (at >= 0) view.dispatch({ changes: { from: at, to: at + search.length, insert } });
      return at >= 0;
    },
  };
}
