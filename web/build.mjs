// Builds the page into SITE: main.js and worker.js bundled by esbuild with
// their libraries, the page's own files, the module, the icons, the help
// page and the examples beside them.
//   node web/build.mjs MODULE.wasm SITE
import { build } from "esbuild";
import { cpSync, mkdirSync, readFileSync, readdirSync, writeFileSync, copyFileSync } from "node:fs";
import { dirname, join, relative, sep } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = dirname(here);
const [wasm, site] = process.argv.slice(2);
mkdirSync(site, { recursive: true });
await build({
  entryPoints: [join(here, "page/main.js"), join(here, "page/worker.js")],
  bundle: true, minify: true, format: "esm", target: "es2022", outdir: site, logLevel: "warning",
});
for (const f of ["index.html", "style.css", "manifest.webmanifest"]) copyFileSync(join(here, "page", f), join(site, f));
const version = readFileSync(join(root, "CMakeLists.txt"), "utf8").match(/project\(pz VERSION ([0-9.]+)/)[1];
const stamp = `${version}-${Date.now().toString(36)}`;
copyFileSync(wasm, join(site, "pz-web.wasm"));
mkdirSync(join(site, "icons"), { recursive: true });
for (const s of [32, 128, 256]) copyFileSync(join(root, `src/ui/icons/pz-${s}.png`), join(site, `icons/pz-${s}.png`));
cpSync(join(root, "src/ui/Help"), join(site, "help"), { recursive: true });
mkdirSync(join(site, "examples"), { recursive: true });
for (const e of ["demo1.txt", "grid.txt", "spiral.txt", "star.txt", "tree.txt"])
  copyFileSync(join(root, "examples", e), join(site, "examples", e));
// The service worker caches every file of the site, so that each help picture
// and example is there offline too; it is written last, when the list is whole.
const files = readdirSync(site, { recursive: true, withFileTypes: true })
  .filter((d) => d.isFile())
  .map((d) => relative(site, join(d.parentPath ?? d.path, d.name)).split(sep).join("/"))
  .filter((f) => f !== "sw.js")
  .sort();
writeFileSync(join(site, "sw.js"), readFileSync(join(here, "page/sw.js"), "utf8")
  .replace("__VERSION__", stamp).replace('"__FILES__"', files.map((f) => JSON.stringify(f)).join(", ")));
