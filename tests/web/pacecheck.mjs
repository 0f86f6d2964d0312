// The browser's module under node, on a clock of the test's own, driven as
// the page's worker drives it: each batch when the module says it is due.
// At a slow pace every statement runs alone at its time from the start and a
// late one starts the count again instead of a burst; held, nothing runs
// until a step; at the fastest pace progress is shown at most once a frame;
// a step limit ends the run stopped; the pixels changed that each frame
// sends, put one on another, are the drawing.
//   node pacecheck.mjs MODULE.wasm
import { readFileSync } from "node:fs";
import { createEngine, putChange, REPORT, WIDTH, HEIGHT } from "../../web/page/engine.js";

const module = await WebAssembly.compile(readFileSync(process.argv[2]));
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) ++failures;
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// An engine on a clock that moves only when the test moves it, plus `tick`
// milliseconds at every reading.
async function engineOnClock(tick = 0) {
  const clock = { now: 1000, tick };
  const engine = await createEngine(module, undefined, { now: () => (clock.now += clock.tick) - clock.tick });
  return { engine, clock };
}

// Runs batches as the worker does, the clock moved to each one's time,
// until the run ends or the clock passes `until`; the clock's time (from
// `from`) and the step count of each progress report.
function drive(engine, clock, from, until = Infinity) {
  const shown = [];
  for (;;) {
    const due = engine.nextBatch();
    if (due < 0 || due > until) return shown;
    clock.now = Math.max(clock.now, due);
    const at = clock.now;
    const reports = engine.batch();
    if (reports & (REPORT.progressed | REPORT.ended)) shown.push([at - from, engine.state().steps]);
    if (reports & REPORT.ended) return shown;
  }
}

const tenStatements = "dim n\n" + "let n = n + 1\n".repeat(9);
const loop = "dim n\n:a\nlet n = n + 1\ngoto :a\n";

{
  // 2 a second: statement k runs at (k - 1) / 2 s, each shown as it runs.
  const { engine, clock } = await engineOnClock();
  engine.setPace(2);
  const start = clock.now;
  engine.start("p.txt", tenStatements);
  check(engine.state().state === "stepping", "a slow pace runs in the stepping state");
  const shown = drive(engine, clock, start);
  check(same(shown, Array.from({ length: 10 }, (_, k) => [k * 500, k + 1])),
        `at 2 a second each statement runs alone at its time: ${JSON.stringify(shown)}`);
  check(engine.state().state === "idle" && engine.state().key === "", "the run ends at the end of the file");
}

{
  // A statement that takes longer than its share: the next one follows a
  // share later, not at once to catch up.
  const { engine, clock } = await engineOnClock();
  engine.setPace(4);
  const start = clock.now;
  engine.start("p.txt", tenStatements);
  const early = drive(engine, clock, start, start + 250);
  clock.now = start + 1000;  // 750 ms late
  const late = drive(engine, clock, start, start + 1600);
  check(same(early, [[0, 1], [250, 2]]) && same(late, [[1000, 3], [1250, 4], [1500, 5]]),
        `a late statement starts the count again: ${JSON.stringify([...early, ...late])}`);
  engine.stop();
}

{
  // Held at a slow pace: no batch is due; a step runs one statement; resumed,
  // the next statement is due at once.
  const { engine, clock } = await engineOnClock();
  engine.setPace(1);
  const start = clock.now;
  engine.start("p.txt", loop);
  drive(engine, clock, start, start + 1000);
  const held = engine.step("p.txt", loop);
  check((held & REPORT.stateChanged) && engine.state().state === "held" && engine.nextBatch() === -1,
        "a step holds a slow run, with no batch due");
  clock.now += 5000;
  const before = engine.state().steps;
  engine.step("p.txt", loop);
  check(engine.state().steps === before + 1 && engine.state().state === "held", "a step of a held run runs one statement");
  engine.resume();
  check(engine.state().state === "stepping" && engine.nextBatch() === clock.now, "resumed, the next statement is due at once");
  const stopped = engine.stop();
  check((stopped & REPORT.ended) && engine.state().key === "stopped", "停止 ends the run stopped");
}

{
  // The fastest pace, 1 ms a clock reading: batches of about 10 ms, progress
  // shown at most once in 16 ms.
  const { engine, clock } = await engineOnClock(1);
  const start = clock.now;
  engine.start("p.txt", loop);
  const shown = drive(engine, clock, start, start + 1000);
  const gaps = shown.slice(1).map(([at], i) => at - shown[i][0]);
  check(shown.length > 30 && gaps.every((g) => g >= 16), `progress at most once a frame: ${shown.length} frames in 1 s`);
  engine.setPace(3);
  check(engine.state().state === "stepping" && engine.nextBatch() <= clock.now, "a slow pace takes over a run at once");
  engine.stop();
}

{
  // A step limit: the run ends stopped with that many statements.
  const { engine, clock } = await engineOnClock(1);
  engine.setStepLimit(5000);
  engine.start("p.txt", loop);
  drive(engine, clock, clock.now);
  check(engine.state().steps === 5000 && engine.state().key === "stopped", "a step limit ends the run stopped at its count");
}

{
  // The worker sends with each frame only the pixels changed since the
  // last; put one on another from the first (white) drawing, they are the
  // drawing after a run over many frames whose lines reach past every edge,
  // after クリア, and after a run on the cleared drawing.
  const spiral = "pen 1\n" + Array.from({ length: 20000 }, (_, k) => `run ${k % 6000 + 1}\nrot ++91\n`).join("");
  const { engine, clock } = await engineOnClock(1);
  const shown = new Uint8ClampedArray(WIDTH * HEIGHT * 4).fill(255);
  let frames = 0;
  const take = () => {
    const change = engine.changed();
    if (change) putChange(shown, change);
    ++frames;
  };
  for (const [what, move] of [["a run over many frames", () => engine.start("s.txt", spiral)],
                              ["クリア", () => engine.clear()],
                              ["a run on the cleared drawing", () => engine.start("t.txt", "pen 1\nrot 45\nrun 900\n")]]) {
    frames = 0;
    for (let reports = move(); ; reports = engine.batch()) {
      if (reports & (REPORT.progressed | REPORT.ended)) take();
      const due = engine.nextBatch();
      if (due < 0) break;
      clock.now = Math.max(clock.now, due);
    }
    check(Buffer.from(shown.buffer).equals(Buffer.from(engine.rgba().buffer)),
          `${what} (${frames} frame${frames === 1 ? "" : "s"}): the changes put on the drawing before are the drawing`);
  }
}

process.exit(failures ? 1 : 0);
