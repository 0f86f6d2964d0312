// The browser's module under node at the edge of its memory (256 MiB): a run
// that keeps the longest log of lines (4,000,000) gives its JSON with every
// line, as pz-run does, instead of running out of memory writing it; one
// line more and the JSON leaves the lines out, as pz-run's does.
//   node memorycheck.mjs MODULE.wasm
import { readFileSync } from "node:fs";
import { runProgram } from "../../web/page/engine.js";

const module = await WebAssembly.compile(readFileSync(process.argv[2]));
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) ++failures;
}

// Three statements a line, each line one unit on from the last, turned by a
// degree.
const program = "pen 1\n:a\nrun 1\nrot 1\ngoto :a\n";
const kept = 4_000_000;
for (const [lines, withLines] of [[kept, true], [kept + 1, false]]) {
  const { json } = await runProgram(module, program, { maxSteps: 3 * lines });
  const got = json.lines?.length;
  check(json.key === "stopped" && (withLines ? got === lines : got === undefined),
        `${lines} lines: ${json.key}, ${got ?? "no"} lines in the JSON`);
  if (withLines) {
    const last = json.lines?.at(-1) ?? [];
    check(last.length === 4 && last.every(Number.isFinite) && Math.hypot(last[2] - last[0], last[3] - last[1]) > 0.99,
          `the last line is a line of one unit: ${JSON.stringify(last)}`);
  }
}
process.exit(failures ? 1 : 0);
