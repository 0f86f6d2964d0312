// The page in headless Chromium (Debian's, driven by puppeteer-core) against
// native pz-run: demo1's canvas, window.pz.run and pz.png, 停止 on an endless
// loop, F10 stepping, a statement typed through an input method, a slow
// pace kept to the clock, the drawing at pixel ratio 2, the editor's
// colours, a run that runs out of memory and the page after it, a program
// kept over a reload, a key pressed while the page starts and a file opened
// before its editor is built, a start without the module or the worker,
// Shift_JIS files opened and saved back byte
// for byte (through a file input and through the File System Access API),
// one tab editing a program at a time, renaming, deleting, downloading all
// programs, and the page offline after its first load (its editor and zip
// included).
//   node pagecheck.mjs SITE PZ_RUN
import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
const { PNG } = require("pngjs");
const { unzipSync } = require("fflate");

const [site, pzRun] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), "pz-pagecheck."));
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) ++failures;
}

// pz-run's JSON and PNG pixels for a program text.
function native(text, maxSteps) {
  const program = join(work, "program.txt"), png = join(work, "native.png");
  writeFileSync(program, text);
  let out;
  try {
    out = execFileSync(pzRun, ["--json", "--png", png, ...(maxSteps ? ["--max-steps", String(maxSteps)] : []), program],
                       { stdio: ["ignore", "pipe", "ignore"] });
  } catch (e) { out = e.stdout; }
  return { json: JSON.parse(out), pixels: PNG.sync.read(readFileSync(png)).data };
}
const same = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);
const pick = (o, keys) => Object.fromEntries(keys.map((k) => [k, o[k]]));
const FIELDS = ["display", "x", "y", "r", "pen", "steps", "line", "store"];

// ---------------------------------------------------------------- programs

// A Shift_JIS file with mixed line ends (CR LF most), one line LF, one CR.
const utf8 = (t) => Buffer.from(t, "utf8");
const cp932 = (t) => execFileSync("iconv", ["-f", "UTF-8", "-t", "CP932"], { input: utf8(t) });
const SJIS_TEXT = "dim x\r\nlet x = 5\r\n' あいう\n:a\rpen 1\r\nrun 10\r\n";
const sjisFile = cp932(SJIS_TEXT);
// 纊 in NEC's selection of IBM's extensions (ED 40): CP932 writes it back
// as IBM's own code (FA 5C), so the file cannot be written back as it is.
const duplicateFile = Buffer.concat([utf8("dim y\r\n' "), Buffer.from([0xed, 0x40]), utf8("\r\n")]);

const wait = (ms) => new Promise((r) => setTimeout(r, ms));
const opened = (p, name) => p.waitForFunction((n) => window.pzTest.program().name === n, { timeout: 10000, polling: 10 }, name);
const statusOf = (p) => p.$eval("#program-status", (e) => e.textContent);
// True once `predicate` holds in page `p`, false after 15 s.
const becomes = (p, predicate, ...args) =>
  p.waitForFunction(predicate, { timeout: 15000, polling: 20 }, ...args).then(() => true, () => false);
const statusSays = (p, text) => becomes(p, (t) => document.getElementById("program-status").textContent.includes(t), text);

// Opens `bytes` as the device file `name` through the file input.
async function openThroughInput(p, name, bytes) {
  const path = join(work, name);
  writeFileSync(path, bytes);
  const [chooser] = await Promise.all([p.waitForFileChooser({ timeout: 15000 }), p.click("#Command1")]);
  await chooser.accept([path]);
  await opened(p, name);
}

const port = 18000 + Math.floor(Math.random() * 2000);
const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1"], { cwd: site, stdio: "ignore" });
const url = `http://127.0.0.1:${port}/`;
const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  userDataDir: join(work, "profile"),
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
});
try {
  // Dialogs are answered by `answers` (true: OK, a string: a prompt's
  // text, false: Cancel; OK when none is left) and logged in `dialogs`.
  const dialogs = [], answers = [];
  const answering = (p) => p.on("dialog", async (d) => {
    dialogs.push({ type: d.type(), message: d.message() });
    const answer = d.type() === "beforeunload" ? true : answers.length ? answers.shift() : true;
    await (answer === false ? d.dismiss() : d.accept(typeof answer === "string" ? answer : undefined));
  });
  const page = await browser.newPage();
  answering(page);
  page.on("pageerror", (e) => console.log("page error:", e.message));
  for (let i = 0; i < 50; ++i) {
    try { await page.goto(url, { waitUntil: "load" }); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
  }
  await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
  // Downloads land in a folder of the test's own; `downloaded(name)` waits
  // for the file and gives its bytes, removing it.
  const downloads = join(work, "downloads");
  await (await browser.target().createCDPSession()).send("Browser.setDownloadBehavior",
                                                         { behavior: "allow", downloadPath: downloads });
  const downloaded = async (name) => {
    const path = join(downloads, name);
    for (let i = 0; i < 400 && !existsSync(path); ++i) await new Promise((r) => setTimeout(r, 25));
    if (!existsSync(path)) throw new Error(`no download ${name}: ${existsSync(downloads) ? readdirSync(downloads) : "-"}`);
    const bytes = readFileSync(path);
    rmSync(path);
    return bytes;
  };
  // Programs from the device, saved back byte for byte, the one-tab rule,
  // renaming, deleting and downloading them all.
  async function programFiles(page) {
    const ready = (p) => p.waitForSelector("body[data-ready=true]", { timeout: 20000 });
    // Without the File System Access API: a file input, and saving back is
    // a download of the file.
    const plain = await browser.newPage();
    answering(plain);
    await plain.evaluateOnNewDocument(() => { delete window.showOpenFilePicker; });
    await plain.goto(url, { waitUntil: "load" });
    await ready(plain);
    await openThroughInput(plain, "sjis.txt", sjisFile);
    const read = await plain.evaluate(() => [window.pzTest.text(), window.pzTest.program().encoding]);
    check(read[0] === SJIS_TEXT.replace(/\r\n|\r/g, "\n") && read[1] === "shift_jis", "a Shift_JIS file opens as its text");
    await plain.click("#tb-save");
    check(same(await downloaded("sjis.txt"), sjisFile), "saved back unchanged, a Shift_JIS file is its own bytes");
    await plain.evaluate(() => { window.pzTest.replace("= 5", "= 7"); window.pzTest.replace("' あいう", "' あいう\n' 新しい行"); });
    await plain.click("#tb-save");
    const sjisEdited = cp932("dim x\r\nlet x = 7\r\n' あいう\r\n' 新しい行\n:a\rpen 1\r\nrun 10\r\n");
    check(same(await downloaded("sjis.txt"), sjisEdited),
          "saved after an edit, a Shift_JIS file keeps its encoding and every other line and line end");

    await plain.evaluate(() => window.pzTest.replace("= 7", "= 8"));
    const typedOnce = await becomes(plain, () => document.getElementById("program-list").selectedOptions[0]?.textContent.includes("*"));
    await plain.evaluate(() => window.pzTest.replace("= 8", "= 7"));
    check(typedOnce && await becomes(plain, () => !window.pzTest.program().unsaved &&
                                           !document.getElementById("program-list").selectedOptions[0]?.textContent.includes("*")),
          "typed back to its saved text, a program has nothing unsaved");

    // A file larger than the editor takes is refused with a message.
    const big = join(work, "big.txt");
    writeFileSync(big, Buffer.alloc(3 << 20, 0x20));
    const [chooser] = await Promise.all([plain.waitForFileChooser({ timeout: 15000 }), plain.click("#Command1")]);
    await chooser.accept([big]);
    check(await statusSays(plain, "大きすぎる") && (await plain.evaluate(() => window.pzTest.program().name)) === "sjis.txt",
          "a file over 2 MB is refused with a message, the program shown stays");

    // UTF-8 after a byte order mark, lines ended by CR: both stay.
    await openThroughInput(plain, "bom.txt", Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), utf8("dim a\rlet a = 1\r")]));
    await plain.evaluate(() => window.pzTest.replace("= 1", "= 2\n' あ"));
    await plain.click("#tb-save");
    check(same(await downloaded("bom.txt"), Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), utf8("dim a\rlet a = 2\r' あ\r")])),
          "saved after an edit, a UTF-8 file keeps its byte order mark and its CR line ends");

    await openThroughInput(plain, "dup.txt", duplicateFile);
    await plain.click("#tb-save");
    check(same(await downloaded("dup.txt"), duplicateFile), "a file CP932 cannot write back is its own bytes while unedited");
    dialogs.length = 0;
    answers.push(true);
    await plain.evaluate(() => window.pzTest.replace("dim y", "dim z"));
    await plain.click("#tb-save");
    check(same(await downloaded("dup.txt"), utf8("dim z\r\n' 纊\r\n")) &&
          dialogs.some((d) => d.message.includes("Shift_JIS でそのまま書き戻せない文字")),
          "edited, it is saved in UTF-8 once the user agrees");
    await plain.close();

    // Without IndexedDB the page works on, its programs in memory, and says so.
    const forgetful = await browser.newPage();
    answering(forgetful);
    await forgetful.evaluateOnNewDocument(() => { Object.defineProperty(window, "indexedDB", { value: undefined }); });
    await forgetful.goto(`${url}?program=forget.txt`, { waitUntil: "load" });
    await ready(forgetful);
    await forgetful.evaluate(() => window.pzTest.setProgram("dim m\n"));
    answers.push("memory.txt");
    await forgetful.click("#rename");
    await opened(forgetful, "memory.txt");
    check((await statusOf(forgetful)).includes("保存できません") && (await forgetful.evaluate(() => window.pzTest.text())) === "dim m\n",
          "without IndexedDB the page keeps its programs in memory and says so");
    await forgetful.close();

    // With the File System Access API: the file is written back in place.
    await page.evaluate(async (bytes) => {
      const folder = await navigator.storage.getDirectory();
      const handle = await folder.getFileHandle("device.txt", { create: true });
      const w = await handle.createWritable();
      await w.write(new Uint8Array(bytes));
      await w.close();
      window.showOpenFilePicker = async () => [handle];
    }, Array.from(sjisFile));
    await page.click("#Command1");
    await opened(page, "device.txt");
    await page.evaluate(() => { const t = document.getElementById("Text5"); t.value = "device.txt"; t.dispatchEvent(new Event("change")); });
    await wait(200);
    check(!(await page.evaluate(() => window.pzTest.program().readOnly)), "a tab that opens its own program again still edits it");
    await page.evaluate(() => window.pzTest.replace("run 10", "run 20"));
    await page.click("#editor .cm-content");
    await page.keyboard.down("Control");
    await page.keyboard.press("s");
    await page.keyboard.up("Control");
    check(await statusSays(page, "保存しました"), "Ctrl+S in the editor saves the program");
    const onDevice = Buffer.from(await page.evaluate(async () => {
      const file = await (await (await navigator.storage.getDirectory()).getFileHandle("device.txt")).getFile();
      return Array.from(new Uint8Array(await file.arrayBuffer()));
    }));
    check(same(onDevice, cp932(SJIS_TEXT.replace("run 10", "run 20"))), "保存 writes a device file back through its handle");

    // One tab edits a program at a time; another shows it read-only, told
    // why, follows its changes and may edit once the first lets go.
    const other = await browser.newPage();
    answering(other);
    await other.goto(`${url}?program=device.txt`, { waitUntil: "load" });
    await ready(other);
    check((await other.evaluate(() => window.pzTest.program().readOnly)) && (await statusOf(other)).includes("別のタブで編集中"),
          "a program another tab edits opens read-only, and the tab is told");
    await page.evaluate(() => window.pzTest.replace("run 20", "run 30"));
    const followed = await becomes(other, () => window.pzTest.text().includes("run 30"));
    check(followed, "the read-only tab shows the text the editing tab types");
    await page.bringToFront();
    await page.click("#tb-download");
    check(same(await downloaded("device.txt"), cp932(SJIS_TEXT.replace("run 10", "run 30"))),
          "ダウンロード gives the text shown, unsaved, in the program's own encoding");
    await page.evaluate(() => { const t = document.getElementById("Text5"); t.value = "demo1.txt"; t.dispatchEvent(new Event("change")); });
    await opened(page, "demo1.txt");
    const freed = await becomes(other, () => !window.pzTest.program().readOnly);
    check(freed && await statusSays(other, "編集できるようになりました"), "once the other tab lets go, the program may be edited");
    await page.bringToFront();
    answers.push("device.txt");
    await page.click("#rename");
    check(await statusSays(page, "別のタブで編集中") && (await page.evaluate(() => window.pzTest.program().name)) === "demo1.txt",
          "a program may not be renamed onto one another tab edits");

    // Renaming keeps the text typed; the example of the old name stays.
    answers.push("mine.txt");
    await page.click("#rename");
    await opened(page, "mine.txt");
    const listed = (p, names, absent = []) => becomes(p, (n, a) => {
      const values = Array.from(document.querySelectorAll("#program-list option"), (o) => o.value);
      return n.every((x) => values.includes(x)) && !a.some((x) => values.includes(x));
    }, names, absent);
    check((await page.evaluate(() => window.pzTest.text())) === "dim kept\n" && await listed(page, ["mine.txt", "demo1.txt"]),
          "renaming keeps the program's text under its new name, and the built-in example stays");
    answers.push(true);
    await page.click("#delete");
    await opened(page, "demo1.txt");
    check(await listed(page, ["demo1.txt"], ["mine.txt"]), "a deleted program leaves the list");
    await page.click("#delete");
    check(await statusSays(page, "組み込みの例"), "an unedited example cannot be deleted");

    // Download all: one zip of every kept program in its own encoding, the
    // text typed included.
    await other.close();
    await page.click("#tb-download-all");
    const zip = unzipSync(new Uint8Array(await downloaded("pz-programs.zip")));
    check(same(zip["sjis.txt"] ?? [], sjisEdited) && same(zip["dup.txt"] ?? [], utf8("dim z\r\n' 纊\r\n")) &&
          same(zip["device.txt"] ?? [], cp932(SJIS_TEXT.replace("run 10", "run 30"))) && !("demo1.txt" in zip),
          `download all gives each kept program in its own encoding (${Object.keys(zip).join(", ")})`);
  }

  const ended = () => page.waitForFunction(() => window.pz.state().state === "idle", { timeout: 30000, polling: 5 });

  // demo1 through the run button: the canvas is pz-run's PNG.
  const demo1 = readFileSync(new URL("../../examples/demo1.txt", import.meta.url), "utf8");
  await page.click("#Command2");
  await page.waitForFunction(() => window.pz.state().key === "end", { timeout: 30000, polling: 10 });
  await new Promise((r) => setTimeout(r, 100));
  const canvas = await page.evaluate(() => Array.from(document.getElementById("Picture1").getContext("2d").getImageData(0, 0, 429, 197).data));
  const demoNative = native(demo1);
  check(same(canvas, Array.from(demoNative.pixels)), "demo1's canvas equals pz-run's PNG");
  check(JSON.stringify(pick(await page.evaluate(() => window.pz.state()), FIELDS)) === JSON.stringify(pick(demoNative.json, FIELDS)),
        "demo1's fields, steps, line and store are pz-run's");

  // At a device pixel ratio of 2 each drawing pixel is 2 x 2 device pixels
  // of the canvas, none smoothed; the saved PNG is the drawing's own.
  await page.setViewport({ width: 1000, height: 800, deviceScaleFactor: 2 });
  await page.waitForFunction(() => document.getElementById("Picture1").width === 858, { timeout: 15000 });
  await new Promise((r) => setTimeout(r, 100));
  const sharp = await page.evaluate(() => {
    const c = document.getElementById("Picture1");
    return { width: c.width, height: c.height, data: Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data) };
  });
  let blurred = sharp.height === 394 ? 0 : 1;
  for (let y = 0; y < sharp.height && !blurred; ++y)
    for (let x = 0; x < sharp.width; ++x)
      for (let c = 0; c < 4; ++c)
        if (sharp.data[(y * sharp.width + x) * 4 + c] !== demoNative.pixels[((y >> 1) * 429 + (x >> 1)) * 4 + c]) ++blurred;
  check(blurred === 0, "at pixel ratio 2 the canvas shows each drawing pixel as 2 x 2 device pixels");
  await page.click("#save-png");
  const savedPng = PNG.sync.read(await downloaded("demo1.png"));
  check(savedPng.width === 429 && savedPng.height === 197 && same(savedPng.data, demoNative.pixels),
        "at pixel ratio 2 the saved PNG is the drawing's own 429 x 197 pixels");
  await page.focus("#Picture1");
  await page.keyboard.down("Control");
  await page.keyboard.press("s");
  await page.keyboard.up("Control");
  check(same(PNG.sync.read(await downloaded("demo1.png")).data, demoNative.pixels), "Ctrl+S on the drawing area saves its PNG");
  await page.click("#save-svg");
  const nativeSvg = join(work, "native.svg");
  writeFileSync(join(work, "demo1.txt"), demo1);
  execFileSync(pzRun, ["--svg", nativeSvg, join(work, "demo1.txt")], { stdio: "ignore" });
  check(same(await downloaded("demo1.svg"), readFileSync(nativeSvg)), "the saved SVG is pz-run's, byte for byte");
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });

  // The script interface.
  const scripted = await page.evaluate(async (t) => window.pz.run(t), demo1);
  check(JSON.stringify(scripted) === JSON.stringify(JSON.parse(JSON.stringify(demoNative.json))), "pz.run gives pz-run's JSON");
  const png = Buffer.from(await page.evaluate(async () => Array.from(await window.pz.png())));
  check(same(Array.from(PNG.sync.read(png).data), Array.from(demoNative.pixels)), "pz.png's pixels are pz-run's");
  const sjis = Buffer.from("dim x\r\nlet x = 5\r\n' \x82\xa0\r\n", "latin1");
  writeFileSync(join(work, "sjis.txt"), sjis);
  const sjisNative = JSON.parse(execFileSync(pzRun, ["--json", join(work, "sjis.txt")]));
  const sjisWeb = await page.evaluate(async (b) => window.pz.run(new Uint8Array(b)), Array.from(sjis));
  check(JSON.stringify(pick(sjisWeb, FIELDS)) === JSON.stringify(pick(sjisNative, FIELDS)), "pz.run reads Shift_JIS bytes as pz-run does");

  // 停止 on an endless loop: within 50 ms, in pz-run's state at that count.
  const loop = "dim n\n:a\nlet n = ++1\ngoto :a\n";
  await page.evaluate((t) => window.pzTest.setProgram(t), loop);
  await page.click("#Command2");
  await page.waitForFunction(() => window.pz.state().steps > 20000, { timeout: 10000, polling: 5 });
  const took = await page.evaluate(async () => {
    const t0 = performance.now();
    document.getElementById("Command2").click();
    while (window.pz.state().state !== "idle") await new Promise((r) => setTimeout(r, 1));
    return performance.now() - t0;
  });
  const stopped = await page.evaluate(() => window.pz.state());
  check(took <= 50, `停止 ended the run in ${took.toFixed(1)} ms`);
  check(JSON.stringify(pick(stopped, FIELDS)) === JSON.stringify(pick(native(loop, stopped.steps).json, FIELDS)),
        `the stopped run is pz-run --max-steps ${stopped.steps}`);

  // F10 k times is pz-run --max-steps k.
  await page.evaluate((t) => window.pzTest.setProgram(t), demo1);
  await page.click("#Command3");
  const k = 40;
  for (let i = 0; i < k; ++i) {
    await page.keyboard.press("F10");
    await page.waitForFunction((n) => window.pz.state().steps === n, { timeout: 5000, polling: 5 }, i + 1);
  }
  check(JSON.stringify(pick(await page.evaluate(() => window.pz.state()), FIELDS)) === JSON.stringify(pick(native(demo1, k).json, FIELDS)),
        `F10 ${k} times is pz-run --max-steps ${k}`);
  const heldCommands = await page.evaluate(() => ["tb-run", "tb-step", "tb-stop", "Command3"].map((id) => !document.getElementById(id).disabled));
  check(JSON.stringify(heldCommands) === "[true,true,true,false]", `held, 実行, 次の文 and 停止 act and クリア does not: ${heldCommands}`);
  await page.keyboard.press("F5");  // 実行 lets the held run go on
  await page.waitForFunction((n) => window.pz.state().steps > n, { timeout: 5000, polling: 5 }, k);
  check(await page.evaluate(() => window.pz.state().state !== "held"), "実行 lets a held run go on");
  await page.keyboard.press("Escape");
  await ended();

  // A long typed program, mostly Japanese with a character beyond the
  // basic plane here and there, reaches the run as its UTF-8 bytes: every
  // line and line break of every piece the editor keeps it in.
  const longLines = ["dim n"];
  for (let i = 0; i < 3000; ++i) longLines.push(`' 行 ${i} ${i % 700 === 5 ? "😀" : ""}あいうえおかきくけこ`, "let n = ++1");
  const long = longLines.join("\n") + "\nrun 10\n";
  await page.evaluate((t) => window.pzTest.setProgram(t), long);
  const longBytes = Buffer.from(await page.evaluate(() => Array.from(window.pzTest.bytes())));
  check(longBytes.equals(Buffer.from(long, "utf8")), "a long typed program's bytes are its UTF-8");
  await page.evaluate((t) => window.pzTest.timeRun(t), long);  // the run button, to the run's end
  check(JSON.stringify(pick(await page.evaluate(() => window.pz.state()), FIELDS)) === JSON.stringify(pick(native(long).json, FIELDS)),
        "a long typed program runs as pz-run runs its UTF-8 bytes");

  // A statement typed through an input method gets its hint.
  await page.evaluate(() => window.pzTest.setProgram(""));
  await page.click("#editor .cm-content");
  const cdp = await page.target().createCDPSession();
  await page.keyboard.type("run ");
  await cdp.send("Input.imeSetComposition", { text: "１００", selectionStart: 3, selectionEnd: 3 });
  await page.keyboard.press("F5");  // composing: no run
  await cdp.send("Input.insertText", { text: "１００" });
  await page.waitForFunction(() => window.pz.state().state === "idle");
  await page.keyboard.press("F5");
  await page.waitForFunction(() => window.pz.state().key === "nodim", { timeout: 10000, polling: 10 });
  const hint = await page.$eval("#hint", (e) => e.textContent);
  check(hint.includes(native("run １００\n").json.hint), "run １００ typed through an input method gets its hint");

  // At 10 statements a second each statement runs alone at its time from
  // the start, as the page's clock counts it: never early, and the run
  // keeps to the clock (a generous bound for a busy machine).
  const paced = "dim n\n" + "let n = n + 1\n".repeat(7);
  await page.evaluate((t) => window.pzTest.setProgram(t), paced);
  await page.select("#pace", "10");
  const seen = await page.evaluate(async () => {
    const times = [];
    document.getElementById("Command2").click();
    let last = 0, started = false;
    const t0 = performance.now();
    while (performance.now() - t0 < 5000) {
      const s = window.pz.state();
      started ||= s.state !== "idle";
      if (started && s.steps !== last) { times.push([performance.now(), s.steps]); last = s.steps; }
      if (s.state === "idle" && s.steps === 8) break;
      await new Promise((r) => setTimeout(r, 1));
    }
    return times;
  });
  const begun = seen[0]?.[0] ?? 0;
  const paceOk = seen.length === 8 && seen.every(([at, steps], i) => steps === i + 1 && at - begun >= i * 100 - 15) &&
                 seen[7][0] - begun <= 700 * 2;
  check(paceOk, `at 10 a second the statements run one by one at their times: ${JSON.stringify(seen.map(([at, n]) => [Math.round(at - begun), n]))}`);
  await page.select("#pace", "0");

  // The editor's colours are the run's items: each piece of a line with its
  // kind, Japanese text and a character beyond the BMP before them.
  const colourCases = [
    ["' あ, run 10", [["comment", "' あ"], ["command", "run"], ["number", "10"]]],
    ["\"pen 1\" x,:a", [["quoted", '"pen 1"'], ["command", "pen"], ["number", "1"], ["dropped", " x"], ["label", ":a"]]],
    ["𝟘 run 1, goto :a, if x = 2 then :a", [["number", "1"], ["command", "goto"], ["label", ":a"], ["command", "if"], ["number", "2"],
                                          ["keyword", "then"], ["label", ":a"]]],
    ["\tgoto\t:a,let y = ++１", [["command", "let"], ["relative", "++１"]]],
    ["rot -90,point 10  20", [["command", "rot"], ["number", "-90"], ["command", "point"], ["number", "10"], ["number", "20"]]],
  ];
  await page.evaluate((t) => window.pzTest.setProgram(t), colourCases.map((c) => c[0]).join("\n"));
  const coloured = await page.evaluate(() => Array.from(document.querySelectorAll("#editor .cm-line"), (line) =>
    Array.from(line.querySelectorAll("[class^=pz-]"), (e) => [e.className.replace(/^pz-/, ""), e.textContent])));
  colourCases.forEach(([line, pieces], i) => {
    const got = JSON.stringify(coloured[i]), ok = got === JSON.stringify(pieces);
    check(ok, `the editor colours ${JSON.stringify(line)} by the run's items${ok ? "" : `, not as ${got}`}`);
  });

  // A run that runs out of the module's memory (its last statement is too
  // long to show: about 90 MB) ends with nomem and its message; the page
  // keeps the drawing and the variables it last showed (at 30 a second,
  // every statement), and the fresh module has them: a single statement
  // reads the store, and the next run draws on the kept drawing.
  const before = "pen 1\nrun 300\ndim k\nlet k = 7\n";
  await page.evaluate((t, n) => window.pzTest.setProgram(t + "run " + "9".repeat(n) + "\n"), before, 90_000_000);
  await page.click("#Command3");
  await page.select("#pace", "30");
  await page.click("#Command2");
  await page.waitForFunction(() => window.pz.state().key === "nomem", { timeout: 60000, polling: 20 });
  await page.select("#pace", "0");
  const nomem = await page.evaluate(() => window.pz.state());
  const nomemNative = native(before, 4);
  check(nomem.state === "idle" && nomem.message.startsWith("メモリが足りません。"), `memory that runs out ends the run with nomem and its message (${nomem.steps} steps)`);
  check(JSON.stringify(pick(nomem, FIELDS)) === JSON.stringify(pick(nomemNative.json, FIELDS)),
        "after nomem the page shows the fields and variables of the last statement it showed");
  await new Promise((r) => setTimeout(r, 100));
  const kept = await page.evaluate(() => Array.from(document.getElementById("Picture1").getContext("2d").getImageData(0, 0, 429, 197).data));
  check(same(kept, Array.from(nomemNative.pixels)), "after nomem the canvas keeps the run's drawing");
  check((await page.$eval("#hint", (e) => e.textContent)).includes("メモリが足りません。"), "the hint area tells of nomem");
  await page.evaluate(() => window.pzTest.setProgram(""));
  await page.$eval("#Text1", (e) => { e.value = "let k = k + 1"; });
  await page.click("#Command4");
  await page.waitForFunction(() => window.pz.state().store?.includes("8.00"), { timeout: 5000, polling: 10 }).catch(() => {});
  const single = await page.evaluate(() => window.pz.state());
  check(single.store === '"k","     8.00"\r\n' && single.x === nomem.x && single.pen === nomem.pen,
        "the fresh module has the kept store and fields");
  const after = "pen 1\nrot 90\nrun 200\n";
  await page.evaluate((t) => window.pzTest.setProgram(t), after);
  await page.click("#Command2");
  await page.waitForFunction(() => window.pz.state().key === "" && window.pz.state().steps === 3, { timeout: 10000, polling: 10 });
  await new Promise((r) => setTimeout(r, 100));
  const again = await page.evaluate(() => Array.from(document.getElementById("Picture1").getContext("2d").getImageData(0, 0, 429, 197).data));
  const afterNative = native(after).pixels;
  const both = Array.from(nomemNative.pixels, (v, i) => Math.min(v, afterNative[i]));
  check(same(again, both), "after nomem the page runs again, drawing on the kept drawing");
  await page.evaluate(() => window.pzTest.setProgram(""));

  // A line too long to colour stays plain; the lines around it do not.
  await page.evaluate((t) => window.pzTest.setProgram(t), `run 1\nrun ${"1".repeat(20000)}\npen 1\n`);
  const longColours = await page.evaluate(() => Array.from(document.querySelectorAll("#editor .cm-line"), (line) =>
    line.querySelectorAll("[class^=pz-]").length));
  check(JSON.stringify(longColours.slice(0, 3)) === "[2,0,2]", `a line too long to colour stays plain (${longColours.slice(0, 3)})`);
  await page.evaluate(() => window.pzTest.setProgram(""));

  // The page's own instance of the module running out of memory: reading
  // a file too large for it fails with a message, and a fresh instance
  // colours the editor again.
  const trapped = await page.evaluate(() => {
    try { window.pzTest.tools.decodeProgram(new Uint8Array(200 << 20)); return "read"; } catch (e) { return e.message; }
  });
  await wait(500);
  await page.evaluate(() => window.pzTest.setProgram("run 1\n"));
  check(trapped === "メモリが足りません。" && await becomes(page, () => document.querySelectorAll("#editor .pz-command").length === 1),
        `the page's module out of memory says so and is replaced (${trapped})`);
  await page.evaluate(() => window.pzTest.setProgram(""));

  // A program kept in the browser survives a reload: the text typed is
  // kept unsaved, and closing the page with it asked first.
  await page.evaluate(() => window.pzTest.setProgram("dim kept\n"));
  await new Promise((r) => setTimeout(r, 800));
  dialogs.length = 0;
  await page.reload({ waitUntil: "load" });
  await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
  check((await page.evaluate(() => window.pzTest.text())) === "dim kept\n", "the edited program survives a reload");
  check(dialogs.some((d) => d.type === "beforeunload") && (await page.evaluate(() => window.pzTest.program().unsaved)),
        "closing the page with unsaved text asks first, and the text comes back unsaved");

  // The page is ready before its editor is built, and starts on what was
  // pressed meanwhile: here the module and the editor are held back. F5
  // pressed before the module is there runs demo1 once it is; a file opened
  // before the editor is there shows in the editor once it is, and is saved
  // back with its encoding and line ends.
  {
    const context = await browser.createBrowserContext();
    await (await browser.target().createCDPSession()).send("Browser.setDownloadBehavior",
      { behavior: "allow", downloadPath: downloads, browserContextId: context.id });
    const slow = await context.newPage();
    answering(slow);
    await slow.evaluateOnNewDocument(() => { delete window.showOpenFilePicker; });
    const held = {};
    for (const f of ["pz-web.wasm", "editor.js"]) held[f] = new Promise((resolve) => { held[`release ${f}`] = resolve; });
    await slow.setRequestInterception(true);
    slow.on("request", (r) => {
      const f = new URL(r.url()).pathname.split("/").pop();
      (held[f] ?? Promise.resolve()).then(() => r.continue());
    });
    await slow.goto(url, { waitUntil: "domcontentloaded" });
    await slow.waitForFunction(() => window.pzTest, { timeout: 15000 });
    await slow.keyboard.press("F5");
    held["release pz-web.wasm"]();
    await slow.waitForFunction(() => window.pz.state().key === "end", { timeout: 30000, polling: 10 });
    check(JSON.stringify(pick(await slow.evaluate(() => window.pz.state()), FIELDS)) === JSON.stringify(pick(native(demo1).json, FIELDS)),
          "F5 pressed while the page starts runs demo1 once it is ready");
    check(!(await slow.evaluate(() => window.pzTest.editorBuilt())), "the page is ready before its editor is built");
    await openThroughInput(slow, "early.txt", sjisFile);
    held["release editor.js"]();
    const shown = await becomes(slow, () => document.querySelector("#editor .cm-content")?.textContent.includes("let x = 5"));
    check(shown && (await slow.evaluate(() => window.pzTest.text())) === SJIS_TEXT.replace(/\r\n|\r/g, "\n"),
          "a file opened before the editor is built is in the editor once it is");
    await slow.evaluate(() => window.pzTest.replace("= 5", "= 6"));
    await slow.click("#tb-save");
    check(same(await downloaded("early.txt"), cp932(SJIS_TEXT.replace("= 5", "= 6"))),
          "edited in the editor built after it was opened, it is saved with its encoding and line ends");
    await context.close();
  }

  // A start that cannot end says so: the module or the worker missing from
  // the server.
  for (const missing of ["pz-web.wasm", "worker.js"]) {
    const context = await browser.createBrowserContext();
    const broken = await context.newPage();
    await broken.setRequestInterception(true);
    broken.on("request", (r) => (new URL(r.url()).pathname.endsWith(`/${missing}`) ? r.respond({ status: 404, body: "" }) : r.continue()));
    await broken.goto(url, { waitUntil: "domcontentloaded" });
    check(await statusSays(broken, "ＰＺ を始められませんでした") &&
          (await broken.evaluate(() => document.body.dataset.ready)) === "failed",
          `without ${missing} the page says it cannot start`);
    await context.close();
  }

  await programFiles(page);

  // Offline after the first load: the service worker serves the page.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load" });
  await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
  const offline = await page.evaluate(async () => (await window.pz.run("dim z\nlet z = 3\n")).store);
  check(offline === '"z","     3.00"\r\n' && await becomes(page, () => window.pzTest.editorBuilt()),
        "offline, the page loads, runs a program and builds its editor");
  await page.click("#tb-download-all");
  check("sjis.txt" in unzipSync(new Uint8Array(await downloaded("pz-programs.zip"))), "offline, すべてダウンロード makes its zip");
  const missing = await page.evaluate(async () => {
    const html = await (await fetch("help/DORuzaViraz.html")).text();
    const pictures = [...html.matchAll(/src="([^"]+\.png)"/g)].map((m) => `help/${m[1]}`);
    const failed = [];
    for (const p of pictures) if (!(await fetch(p)).ok) failed.push(p);
    return pictures.length ? failed : ["(no picture in the help page)"];
  });
  check(missing.length === 0, `offline, every picture of the help page is served${missing.length ? `, not ${missing}` : ""}`);
} finally {
  await browser.close();
  server.kill();
  rmSync(work, { recursive: true, force: true });
}
process.exit(failures ? 1 : 0);
