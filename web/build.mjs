// Builds the page into SITE: main.js, editor.js and worker.js bundled by
// esbuild with their libraries, the page's own files, the module, the icons, the help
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
// The page in parts: main.js, what the start needs; editor.js, the editor,
// loaded once the page is ready; fflate when a zip is made; the code they
// share in chunks. The worker is one file of its own.
const common = { bundle: true, minify: true, format: "esm", target: "es2022", outdir: site, logLevel: "warning" };
const { metafile } = await build({ ...common, entryPoints: [join(here, "page/main.js"), join(here, "page/editor.js")],
                                   splitting: true, chunkNames: "chunk-[hash]", metafile: true });
await build({ ...common, entryPoints: [join(here, "page/worker.js")] });
for (const f of ["style.css", "manifest.webmanifest"]) copyFileSync(join(here, "page", f), join(site, f));
// The page asks for main.js's chunks beside main.js itself, not after it.
const mainOut = Object.entries(metafile.outputs).find(([, o]) => o.entryPoint?.endsWith("page/main.js"))[1];
const preloads = mainOut.imports.filter((i) => i.kind === "import-statement")
  .map((i) => `<link rel="modulepreload" href="${relative(site, i.path).split(sep).join("/")}">`).join("\n");
writeFileSync(join(site, "index.html"), readFileSync(join(here, "page/index.html"), "utf8").replace("<!-- chunks -->", preloads));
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
