// The offline copy of the game: every file of the page is kept in the page's cache when the
// worker is installed, and each request of the page's own origin is answered from the network when
// there is one (keeping the copy up to date) and from the copy when there is none. Nothing is ever
// fetched from elsewhere.
"use strict";
const CACHE = "car-care-town-v2";
// The build fills in its own files (the threaded build has a worker script as well).
const FILES = ["./", "index.html", "car-care-town.js", "car-care-town.wasm", "car-care-town.data",
               "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png", "icon-maskable-512.png"@CCT_SW_EXTRA@];

self.addEventListener("install", function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k !== CACHE; }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (e) {
  const url = new URL(e.request.url);
  if (e.request.method !== "GET" || url.origin !== self.location.origin) return;
  // The page's address may carry a query (tests, seeds): its copy is the page itself.
  const key = url.pathname.endsWith("/") || url.pathname.endsWith("/index.html") ? "index.html" : e.request;
  e.respondWith(fetch(e.request).then(function (r) {
    if (r.ok) {
      const copy = r.clone();
      caches.open(CACHE).then(function (c) { return c.put(key, copy); });
    }
    return r;
  }).catch(function () {
    return caches.match(key).then(function (r) { return r || Response.error(); });
  }));
});
