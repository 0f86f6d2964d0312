// The service worker: the page, its module, the help and the examples come
// from a cache of this version, so the page works offline after its first
// load; a new version (a new cache name) is taken at the next load. Only
// requests of the page's own origin are answered; all paths are relative.
const VERSION = "pz-__VERSION__";
const FILES = ["./", "__FILES__"];  // every file of the site, filled in by the build

self.addEventListener("install", (e) => {
  e.waitUntil(caches.open(VERSION).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener("activate", (e) => {
  e.waitUntil(caches.keys().then((keys) => Promise.all(keys.filter((k) => k !== VERSION).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
self.addEventListener("fetch", (e) => {
  const url = new URL(e.request.url);
  if (url.origin !== location.origin || e.request.method !== "GET") return;
  e.respondWith(caches.open(VERSION).then(async (cache) => {
    const hit = await cache.match(e.request, { ignoreSearch: true });
    return hit ?? fetch(e.request);
  }));
});
