// W1u, W2 and W3 in the browser (headless Chromium, the page's worker in its
// batches, from a click of the run button to the run's end, on the file
// opened through the page's 開く as pz-run reads it) against native pz-run;
// W1u typed (its text put into the editor as typed, then run at once, so
// the run encodes it first); and the time until a first visit's page is
// ready (module compiled, examples listed) on localhost. Every round runs
// each of them once, in a new shuffled order; bench/report.py takes each
// ratio round by round. The page marks the moments of its start
// (performance.mark "pz:compiled", "pz:worker", "pz:listed", "pz:editor");
// their medians say where a first visit's time goes. The worker's own
// timing of each opened workload's run (worker.js's pzTiming: the whole run
// in the worker, its time in the module's calls and in the reports to the
// page) says where a run's time goes.
//   node bench/web.mjs [--rounds N] [--only ready] [--trace FOLDER] [--json FILE] SITE PZ_RUN [OTHER_SITE]
// --only ready times only the first visits (PZ_RUN may then be "-"), for
// quick rounds while working on the page's start; --trace FOLDER keeps a
// trace of each first visit there (ready-SITE-ROUND.json, for DevTools'
// Performance panel: the main thread's and the worker's tasks, layouts,
// compiles and the page's marks). Tracing slows the page: its figures are
// for finding where the time goes, not results.
// With OTHER_SITE (another build of the page, say before a change) both
// sites are timed in the same rounds, and OTHER_SITE ÷ SITE is printed too.
// RESULTS.md's browser section comes from the figures of a run:
//   node bench/web.mjs --json F build-web/site build/bin/pz-run
//   python3 bench/report.py --web F --markdown bench/RESULTS.md --commit REV
import { spawn, execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import { basename, join } from "node:path";
import { createRequire } from "node:module";
import { gzipSync } from "node:zlib";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at < 0 ? fallback : args.splice(at, 2)[1];
};
const rounds = Number(option("--rounds", "11"));
const jsonOut = option("--json", "");
const only = option("--only", "");
const traces = option("--trace", "");
const [site, pzRun, otherSite] = args;
if (!site || !pzRun || !(rounds > 0) || !["", "ready"].includes(only)) {
  console.error("usage: node bench/web.mjs [--rounds N] [--only ready] [--trace FOLDER] [--json FILE] SITE PZ_RUN [OTHER_SITE]");
  process.exit(2);
}
const sites = otherSite ? [site, otherSite] : [site];
const root = new URL("..", import.meta.url).pathname;
const work = mkdtempSync(join(tmpdir(), "pz-webbench."));
execFileSync(join(root, "bench/gen-segments"), [join(work, "w1u.txt")]);
const workloads = only ? [] : [["W1u", join(work, "w1u.txt")], ["W2", join(root, "bench/count.txt")], ["W3", join(root, "bench/mixed.txt")]];
const texts = Object.fromEntries(workloads.map(([name, path]) => [name, readFileSync(path, "utf8")]));
const TYPED = "W1u typed";
// The page's files: these, and every script at the site's top (main.js,
// editor.js, worker.js and the chunks they share, counted as one).
const PAGE_FILES = ["index.html", "style.css", "pz-web.wasm", "manifest.webmanifest"];
const pageFiles = (folder) => {
  const scripts = readdirSync(folder).filter((f) => f.endsWith(".js") && f !== "sw.js").sort();
  const groups = new Map(PAGE_FILES.map((f) => [f, [f]]));
  for (const f of scripts) {
    const key = f.startsWith("chunk-") ? "chunk-*.js" : f;
    groups.set(key, [...(groups.get(key) ?? []), f]);
  }
  return groups;
};

const servers = sites.map((folder, i) => {
  const port = 20000 + Math.floor(Math.random() * 2000) * 4 + i;
  const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1"], { cwd: folder, stdio: "ignore" });
  return { server, url: `http://127.0.0.1:${port}/` };
});
const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium", userDataDir: join(work, "profile"),
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
});

async function open(page, url) {
  for (let k = 0; k < 50; ++k) {
    try { await page.goto(url, { waitUntil: "load" }); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
  }
  await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
}

// Opens the file at `path` as a user does, through the 開く button and the
// browser's file chooser, and waits until the editor holds its text and the
// page has drawn it. The name and the bytes alone are no sign: when the
// file opened last round is opened again, both stand before the page puts
// the text into the editor, and the run would be timed while the page is
// still busy with that.
async function openFile(page, path) {
  await page.evaluate(() => window.pzTest.setProgram(""));
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 20000 }), page.click("#Command1")]);
  await chooser.accept([path]);
  await page.waitForFunction((name, size) => document.getElementById("Text5").value === name &&
                             window.pzTest.bytes().length === size && window.pzTest.text() !== "",
                             { timeout: 20000, polling: 20 }, basename(path), statSync(path).size);
  await page.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn, 0))));
}

// A first visit: a fresh browser context (no cache, no service worker, no
// stored programs), the page's own figure of when it was ready and the
// moments it marked on its way (the editor's once it is built).
let round = 0;
async function firstVisit(url, site) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    if (traces) {
      await page.tracing.start({ path: join(traces, `ready-${site}-${round}.json`),
                                 categories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute", "blink.user_timing", "loading"] });
    }
    await open(page, url);
    await page.waitForFunction(() => performance.getEntriesByName("pz:editor").length > 0, { timeout: 20000 }).catch(() => {});
    if (traces) await page.tracing.stop();
    return page.evaluate(() => ({
      ready: Number(document.body.dataset.readyMs),
      marks: Object.fromEntries(performance.getEntriesByType("mark").filter((m) => m.name.startsWith("pz:"))
        .map((m) => [m.name, m.startTime])),
    }));
  } finally {
    await context.close();
  }
}

function shuffled(list) {
  const out = [...list];
  for (let i = out.length - 1; i > 0; --i) {
    const j = Math.floor(Math.random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ratios = (top, bottom) => top.map((t, i) => t / bottom[i]);

const results = {
  date: new Date().toISOString(), chromium: (await browser.version()).replace(/^(Headless)?Chrome\//, ""),
  cpu: cpus()[0]?.model ?? "?", cores: cpus().length, rounds, sites, loads: [],
  native: Object.fromEntries(workloads.map(([n]) => [n, []])),
  web: sites.map(() => Object.fromEntries([...workloads.map(([n]) => [n, []]), [TYPED, []]])),
  ready: sites.map(() => []),
  marks: sites.map(() => ({})),
  // Each opened workload's run in its parts: the browser's time, and the
  // worker's own (worker.js's pzTiming: whole, module, reports).
  parts: sites.map(() => Object.fromEntries(workloads.map(([n]) => [n, []]))),
  // What a first visit downloads before the page is ready, in bytes and
  // gzipped (level 9), file by file.
  sizes: sites.map((folder) => Object.fromEntries([...pageFiles(folder)].map(([key, files]) => {
    const sizes = files.map((f) => readFileSync(join(folder, f))).map((b) => [b.length, gzipSync(b, { level: 9 }).length]);
    return [key, { bytes: sizes.reduce((n, [b]) => n + b, 0), gzip: sizes.reduce((n, [, g]) => n + g, 0) }];
  }))),
};
try {
  const pages = [];
  for (const { url } of only ? [] : servers) {
    const page = await browser.newPage();
    // the file input's chooser, which puppeteer answers, rather than the
    // File System Access API's
    await page.evaluateOnNewDocument(() => { delete window.showOpenFilePicker; });
    // the page asks before a file replaces a program of its name that was
    // edited (the typed W1u is an edit of the program open then): yes
    page.on("dialog", (dialog) => dialog.accept());
    await open(page, url);
    await page.bringToFront();
    for (const [name] of workloads) await page.evaluate((t) => window.pzTest.timeRun(t), texts[name]);  // warm
    pages.push(page);
  }
  const jobs = [];
  for (const [name, path] of workloads) {
    jobs.push(["native", name, () => {
      const t0 = process.hrtime.bigint();
      spawnSync(pzRun, [path], { stdio: "ignore" });
      return Number(process.hrtime.bigint() - t0) / 1e6;
    }]);
    pages.forEach((page, s) => jobs.push([s, name, async () => {
      await page.bringToFront();  // a page behind another is not drawn
      await openFile(page, path);
      const ms = await page.evaluate(() => window.pzTest.timeClick());
      const worker = page.workers().find((w) => w.url().endsWith("/worker.js"));
      const parts = await worker?.evaluate(() => self.pzTiming?.() ?? null);
      if (parts) results.parts[s][name].push({ browser: ms, whole: parts.whole, module: parts.module, reports: parts.reports });
      return ms;
    }]));
  }
  pages.forEach((page, s) => jobs.push([s, TYPED, async () => {
    await page.bringToFront();
    return page.evaluate((t) => window.pzTest.timeRun(t), texts.W1u);
  }]));
  servers.forEach(({ url }, s) => jobs.push([s, "ready", () => firstVisit(url, s)]));
  if (traces) mkdirSync(traces, { recursive: true });
  for (let r = 0; r < rounds; ++r) {
    round = r;
    results.loads.push(loadavg()[0]);
    for (const [who, what, job] of shuffled(jobs)) {
      const ms = await job();
      if (who === "native") results.native[what].push(ms);
      else if (what === "ready") {
        results.ready[who].push(ms.ready);
        for (const [name, at] of Object.entries(ms.marks)) (results.marks[who][name] ??= []).push(at);
      } else results.web[who][what].push(ms);
    }
  }
} finally {
  await browser.close();
  for (const { server } of servers) server.kill();
  rmSync(work, { recursive: true, force: true });
}

console.log(`${rounds} rounds, load average ${Math.min(...results.loads).toFixed(1)} to ${Math.max(...results.loads).toFixed(1)}`);
sites.forEach((folder, s) => {
  const ready = results.ready[s];
  const gzip = Object.values(results.sizes[s]).reduce((sum, f) => sum + f.gzip, 0);
  console.log(`\n${folder}: page ready on a first visit: median ${median(ready).toFixed(0)} ms, slowest ${Math.max(...ready).toFixed(0)} ms; ` +
              `module and page ${(gzip / 1024).toFixed(0)} KiB gzipped`);
  const marks = Object.entries(results.marks[s]).sort(([, a], [, b]) => median(a) - median(b));
  console.log(`  marks (median ms): ${marks.map(([name, at]) => `${name} ${median(at).toFixed(0)}`).join(", ")}`);
  if (only) return;
  console.log("| workload | browser | native pz-run | browser ÷ native (median of rounds) |\n|---|---|---|---|");
  for (const name of [...workloads.map(([n]) => n), TYPED]) {
    const w = results.web[s][name], n = results.native[name === TYPED ? "W1u" : name];
    console.log(`| ${name} | ${median(w).toFixed(1)} ms | ${median(n).toFixed(1)} ms | ${median(ratios(w, n)).toFixed(2)} × |`);
  }
  for (const [name, parts] of Object.entries(results.parts[s])) {
    if (!parts.length) continue;
    const at = (f) => median(parts.map(f)).toFixed(1);
    console.log(`  ${name} in its parts (median ms): module ${at((p) => p.module)}, reports ${at((p) => p.reports)}, ` +
                `rest of the worker ${at((p) => p.whole - p.module - p.reports)}, outside the worker ${at((p) => p.browser - p.whole)}`);
  }
});
if (otherSite) {
  console.log(`\n${otherSite} ÷ ${site}, median of rounds:`);
  for (const name of only ? [] : [...workloads.map(([n]) => n), TYPED])
    console.log(`  ${name}: ${median(ratios(results.web[1][name], results.web[0][name])).toFixed(3)}`);
  console.log(`  page ready: ${median(ratios(results.ready[1], results.ready[0])).toFixed(3)}`);
}
if (jsonOut) writeFileSync(jsonOut, JSON.stringify(results, null, 1) + "\n");
