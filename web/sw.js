// The page's service worker: keeps one build of the site for play offline.
//
// web/stamp_site.py writes the build's files and their SHA-256 digests in
// place of the two names below; the cache is named after the build. A new
// build installs into a cache of its own only when every file the server sent
// is the one of that build (a host half way through an upload fails the check
// and the old build stays), and the old cache goes once the new build takes
// over, so a page is always served files of one build.
'use strict';

const BUILD = BUILD_ID;
const FILES = BUILD_FILES;

const SCOPE = self.registration.scope;
const PREFIX = 'rally ' + SCOPE + ' '; // one copy of the game per scope on an origin
const CACHE = PREFIX + BUILD;
const TYPES = {
  html: 'text/html; charset=utf-8',
  js: 'text/javascript',
  wasm: 'application/wasm',
  data: 'application/octet-stream',
  png: 'image/png',
  webmanifest: 'application/manifest+json',
};

const urlOf = (name) => new URL(name, SCOPE).href;

function base64(buffer) {
  let s = '';
  for (const b of new Uint8Array(buffer)) s += String.fromCharCode(b);
  return btoa(s);
}

// The file as this build has it, straight from the server, or an error.
async function fetchChecked(name) {
  const res = await fetch(new Request(urlOf(name), { cache: 'no-store' }));
  if (!res.ok) throw new Error(`${name}: HTTP ${res.status}`);
  const body = await res.arrayBuffer();
  if (base64(await crypto.subtle.digest('SHA-256', body)) !== FILES[name])
    throw new Error(`${name} on the server is not the one of build ${BUILD}`);
  const ext = name.slice(name.lastIndexOf('.') + 1);
  // WebAssembly compiles while it loads only when it comes as application/wasm.
  const type = TYPES[ext] || res.headers.get('Content-Type') || 'application/octet-stream';
  return new Response(body, { headers: { 'Content-Type': type } });
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const names = Object.keys(FILES);
      const bodies = await Promise.all(names.map(fetchChecked));
      const cache = await caches.open(CACHE);
      try {
        await Promise.all(names.map((n, i) => cache.put(urlOf(n), bodies[i])));
      } catch (e) {
        await caches.delete(CACHE);
        throw e;
      }
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const key of await caches.keys())
        if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
      await self.clients.claim();
    })(),
  );
});

// A page that has loaded all its files lets a waiting build take over: its
// next load is all of the new build (web/pwa.js).
self.addEventListener('message', (event) => {
  if (event.data === 'rally-take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || !req.url.startsWith(SCOPE)) return;
  const path = new URL(req.url).pathname.slice(new URL(SCOPE).pathname.length);
  const name = path === '' ? 'index.html' : decodeURIComponent(path);
  if (!Object.prototype.hasOwnProperty.call(FILES, name)) return;
  // The address's query (?seed=7) picks game options, not another file. A
  // cache the browser cleared leaves the network, which has a whole build.
  event.respondWith(
    caches
      .open(CACHE)
      .then((c) => c.match(urlOf(name)))
      .then((hit) => hit || fetch(req)),
  );
});
