// The editor's colours by the language's item rules: the lines in view go to
// the module, which cuts them into items as a run cuts them (base's
// LineItems), and each piece gets the class of its kind, "pz-comment" and so
// on. Nothing of the rules is kept here.
import { Decoration, ViewPlugin } from "@codemirror/view";
import { RangeSetBuilder } from "@codemirror/state";

// The module's kinds, in their order.
const KINDS = ["comment", "label", "command", "keyword", "number", "relative", "quoted", "dropped"];
const MARKS = KINDS.map((k) => Decoration.mark({ class: `pz-${k}` }));
// A line longer than this (in UTF-16 units) stays uncoloured: cutting it
// again at each key would make typing slow, and no program needs one.
const LONG_LINE = 10_000;

// An editor extension colouring by `lineItems(text)`: the module's pieces of
// the lines of `text` as (start, end, kind) triples.
export function itemColours(lineItems) {
  return ViewPlugin.fromClass(class {
    constructor(view) { this.decorations = this.build(view); }
    update(u) { if (u.docChanged || u.viewportChanged) this.decorations = this.build(u.view); }
    build(view) {
      const b = new RangeSetBuilder();
      const doc = view.state.doc;
      for (const { from, to } of view.visibleRanges) {
        const last = doc.lineAt(to).number;
        for (let n = doc.lineAt(from).number; n <= last;) {
          if (doc.line(n).length > LONG_LINE) { ++n; continue; }
          let m = n;  // lines n..m, none of them long, go in one call
          while (m < last && doc.line(m + 1).length <= LONG_LINE) ++m;
          const start = doc.line(n).from;
          const items = lineItems(doc.sliceString(start, doc.line(m).to));
          for (let i = 0; i < items.length; i += 3)
            if (items[i + 1] > items[i]) b.add(start + items[i], start + items[i + 1], MARKS[items[i + 2]]);
          n = m + 1;
        }
      }
      return b.finish();
    }
  }, { decorations: (v) => v.decorations });
}
