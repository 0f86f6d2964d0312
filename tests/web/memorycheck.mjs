// The browser's module under node at the edge of its memory (256 MiB): a run
// that keeps the longest log of lines (4,000,000) gives its JSON with every
// line, as pz-run does, and its SVG with every line, instead of running out
// of memory writing them; one line more and the JSON leaves the lines out
// and there is no SVG, as the log no longer holds the drawing.
//   node memorycheck.mjs MODULE.wasm
import { readFileSync } from "node:fs";
import { createEngine, REPORT } from "../../web/page/engine.js";

const module = await WebAssembly.compile(readFileSync(process.argv[2]));
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) ++failures;
}

// The <line elements of an SVG document, and whether it is whole.
async function svgLines(blob) {
  const text = await blob.text();
  return { count: text.split("<line ").length - 1, whole: text.endsWith("</svg>\n") };
}

// Three statements a line, each line one unit on from the last, turned by a
// degree.
const program = "pen 1\n:a\nrun 1\nrot 1\ngoto :a\n";
const kept = 4_000_000;
for (const [lines, whole] of [[kept, true], [kept + 1, false]]) {
  const engine = await createEngine(module);
  engine.setStepLimit(3 * lines);
  for (let reports = engine.start("p.txt", program); !(reports & REPORT.ended);) reports = engine.batch();
  const json = engine.runJson();
  const got = json.lines?.length;
  check(json.key === "stopped" && (whole ? got === lines : got === undefined),
        `${lines} lines: ${json.key}, ${got ?? "no"} lines in the JSON`);
  if (whole) {
    const last = json.lines?.at(-1) ?? [];
    check(last.length === 4 && last.every(Number.isFinite) && Math.hypot(last[2] - last[0], last[3] - last[1]) > 0.99,
          `the last line is a line of one unit: ${JSON.stringify(last)}`);
  }
  const blob = engine.svgBlob();
  const svg = blob && (await svgLines(blob));
  check(whole ? svg?.count === lines && svg.whole : blob === null,
        `${lines} lines: ${svg ? `an SVG of ${svg.count} lines` : "no SVG"}`);
}
process.exit(failures ? 1 : 0);
