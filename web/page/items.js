// A line of a program cut into items as a run cuts it, and the kind of each
// piece, for the editor's colours: an item ends at a comma (a quoted one at
// its closing quote, what follows to the comma being dropped); an item that
// begins with "'" is a comment, with ":" a label; in a statement the first
// word, split at blanks (U+0020 only), is its command word when it is one,
// and the words after it are numbers, "++"/"--" changes, labels or "then".
const COMMANDS = new Set(["cal", "dim", "goto", "if", "let", "point", "rot", "pen", "run", "end"]);
const NUMBER = /^[ \t]*[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?[ \t]*$/;

function operandKind(word) {
  if (NUMBER.test(word)) return "number";
  if (word.length > 2 && (word.startsWith("++") || word.startsWith("--"))) return "relative";
  if (word.startsWith(":")) return "label";
  if (word === "then") return "keyword";
  return null;
}

function statementSpans(line, from, to, spans) {
  let first = true;
  for (let i = from; i < to;) {
    while (i < to && line[i] === " ") ++i;
    let end = i;
    while (end < to && line[end] !== " ") ++end;
    if (end === i) break;
    const word = line.slice(i, end).replaceAll("\t", "");
    const kind = first ? (COMMANDS.has(word) ? "command" : null) : operandKind(word);
    if (kind) spans.push({ start: i, end, kind });
    first = false;
    i = end;
  }
}

// The pieces of `line` as {start, end, kind}, in order.
export function itemSpans(line) {
  const spans = [];
  for (let at = 0; at < line.length;) {
    let begin = at;
    while (begin < line.length && (line[begin] === " " || line[begin] === "\t")) ++begin;
    let comma = line.indexOf(",", begin);
    if (line[begin] === '"') {
      const close = line.indexOf('"', begin + 1);
      const quotedTo = close < 0 ? line.length : close + 1;
      comma = line.indexOf(",", quotedTo);
      const end = comma < 0 ? line.length : comma;
      spans.push({ start: begin, end: quotedTo, kind: "quoted" });
      statementSpans(line, begin + 1, close < 0 ? line.length : close, spans);
      let droppedTo = end;
      while (droppedTo > quotedTo && (line[droppedTo - 1] === " " || line[droppedTo - 1] === "\t")) --droppedTo;
      if (droppedTo > quotedTo) spans.push({ start: quotedTo, end: droppedTo, kind: "dropped" });
      at = end + 1;
      continue;
    }
    const end = comma < 0 ? line.length : comma;
    let itemEnd = end;
    while (itemEnd > begin && (line[itemEnd - 1] === " " || line[itemEnd - 1] === "\t")) --itemEnd;
    if (itemEnd > begin) {
      if (line[begin] === "'") spans.push({ start: begin, end: itemEnd, kind: "comment" });
      else if (line[begin] === ":") spans.push({ start: begin, end: itemEnd, kind: "label" });
      else statementSpans(line, begin, itemEnd, spans);
    }
    at = end + 1;
  }
  spans.sort((a, b) => a.start - b.start);
  return spans.filter((s, i) => i === 0 || s.start >= spans[i - 1].end || s.kind === "quoted");
}
