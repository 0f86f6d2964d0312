// Runs each program of a list in the browser's module under node and holds
// the result against native pz-run's: the JSON text member by member, and
// every pixel of the drawing against pz-run's PNG.
//   node compare.mjs MODULE.wasm LIST
// LIST holds one case a line: PROGRAM<TAB>NAME<TAB>MAXSTEPS<TAB>JSON<TAB>PNG,
// the last two written by pz-run. Prints each difference; exits 1 if any.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { runProgram } from "../../web/page/engine.js";

const require = createRequire(new URL("../../web/package.json", import.meta.url));
const { PNG } = require("pngjs");

const [wasmPath, listPath] = process.argv.slice(2);
const module = await WebAssembly.compile(readFileSync(wasmPath));
const cases = readFileSync(listPath, "utf8").split("\n").filter(Boolean).map((l) => l.split("\t"));
let differences = 0;

function differ(program, what) {
  ++differences;
  if (differences <= 20) console.log(`${program}: ${what}`);
}

for (const [program, name, maxSteps, jsonPath, pngPath] of cases) {
  const native = JSON.parse(readFileSync(jsonPath, "utf8"));
  const { json, rgba } = await runProgram(module, new Uint8Array(readFileSync(program)),
                                          { maxSteps: Number(maxSteps), name });
  for (const member of Object.keys(native)) {
    if (!(member in json)) { differ(program, `${member} is missing`); continue; }
    if (JSON.stringify(json[member]) !== JSON.stringify(native[member]))
      differ(program, `${member}: ${JSON.stringify(json[member]).slice(0, 200)} against pz-run's ${JSON.stringify(native[member]).slice(0, 200)}`);
  }
  for (const member of Object.keys(json))
    if (!(member in native)) differ(program, `${member} is not pz-run's`);
  const png = PNG.sync.read(readFileSync(pngPath));
  if (!rgba || png.width * png.height * 4 !== rgba.length) {
    differ(program, "no drawing of pz-run's size");
    continue;
  }
  for (let i = 0; i < rgba.length; ++i) {
    if (rgba[i] !== png.data[i]) {
      differ(program, `pixel ${(i >> 2) % png.width},${Math.floor((i >> 2) / png.width)} differs`);
      break;
    }
  }
}
console.log(`${cases.length} programs, ${differences} differences`);
process.exit(differences ? 1 : 0);
