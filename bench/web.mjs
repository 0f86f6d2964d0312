// W1u, W2 and W3 in the browser (Chromium, the page's worker, its batches)
// against native pz-run, interleaved round by round, and the time until the
// page is ready (module compiled, examples listed) on localhost.
//   node bench/web.mjs SITE PZ_RUN [ROUNDS]
import { spawn, execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createRequire } from "node:module";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
const [site, pzRun, roundsText = "5"] = process.argv.slice(2);
const rounds = Number(roundsText);
const root = new URL("..", import.meta.url).pathname;
const work = mkdtempSync(join(tmpdir(), "pz-webbench."));
execFileSync(join(root, "bench/gen-segments"), [join(work, "w1u.txt")]);
const workloads = [["W1u", join(work, "w1u.txt")], ["W2", join(root, "bench/count.txt")], ["W3", join(root, "bench/mixed.txt")]];

const port = 20000 + Math.floor(Math.random() * 2000);
const server = spawn("python3", ["-m", "http.server", String(port), "--bind", "127.0.0.1"], { cwd: site, stdio: "ignore" });
const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium", userDataDir: join(work, "profile"),
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
});
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  const page = await browser.newPage();
  const ready = [];
  for (let i = 0; i < rounds; ++i) {
    for (let k = 0; k < 50; ++k) {
      try { await page.goto(`http://127.0.0.1:${port}/?round=${i}`, { waitUntil: "load" }); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
    }
    await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
    ready.push(Number(await page.$eval("body", (b) => b.dataset.readyMs)));
  }
  const times = Object.fromEntries(workloads.map(([n]) => [n, { web: [], native: [] }]));
  for (let i = 0; i < rounds; ++i) {
    for (const [name, path] of workloads) {
      const t0 = process.hrtime.bigint();
      spawnSync(pzRun, [path], { stdio: "ignore" });
      times[name].native.push(Number(process.hrtime.bigint() - t0) / 1e6);
      times[name].web.push(await page.evaluate((t) => window.pzTest.timeRun(t), readFileSync(path, "utf8")));
    }
  }
  console.log(`page ready (median of ${rounds} loads): ${median(ready)} ms`);
  console.log("| workload | browser | native pz-run | browser ÷ native |\n|---|---|---|---|");
  for (const [name] of workloads) {
    const w = median(times[name].web), n = median(times[name].native);
    console.log(`| ${name} | ${w.toFixed(1)} ms | ${n.toFixed(1)} ms | ${(w / n).toFixed(2)} × |`);
  }
} finally {
  await browser.close();
  server.kill();
  rmSync(work, { recursive: true, force: true });
}
