// Voltarix's service worker: keeps the page's files, so after one visit the
// page starts with no network at all.
//
// Every build has its own cache, named by its stamp (the build writes it
// below). The page asks for its script, program and data with ?v=STAMP, and
// each such request is answered from that build's cache, so a page never
// mixes files of two builds. A new build installs beside the old one and
// takes over at once; the page open then keeps its own files, and the next
// visit (a reload too) gets the new page. The build before is kept for a
// page still starting when the new one takes over; older ones are deleted.
'use strict';

const BUILD = '@VOLTARIX_BUILD@';
const PREFIX = 'voltarix-';
const CACHE = PREFIX + BUILD;
const CURRENT = 'voltarix-current';  // which build took over last
const VERSIONED = ['voltarix.js', 'voltarix.wasm', 'voltarix.data', 'fflate.js'];
const PLAIN = ['index.html', 'manifest.webmanifest', 'voltarix.png', 'fflate.LICENSE'];

function here(name) {
  return new URL(name, self.registration.scope).href;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Straight from the server: the browser's HTTP cache may hold another build's index.html.
    const names = VERSIONED.map((n) => n + '?v=' + BUILD).concat(PLAIN);
    await cache.addAll(names.map((n) => new Request(here(n), { cache: 'reload' })));
    // Drop every build but this one and the one in use until now.
    const current = await caches.open(CURRENT);
    const last = await current.match('build');
    const keep = new Set([CACHE, CURRENT]);
    if (last) keep.add(PREFIX + (await last.text()));
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && !keep.has(name)) await caches.delete(name);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const current = await caches.open(CURRENT);
    await current.put('build', new Response(BUILD));
  })());
});

async function answer(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (request.mode === 'navigate') {
    // The page itself, whatever its query (?embed=1, ?palette=safe) and fragment.
    const path = url.pathname.slice(scope.pathname.length);
    if (path === '' || path === 'index.html') {
      const page = await caches.match(here('index.html'), { cacheName: CACHE });
      if (page) return page;
    }
    return fetch(request);
  }
  const build = url.searchParams.get('v');
  const cacheName = build ? PREFIX + build : CACHE;
  const kept = await caches.match(request, { cacheName: cacheName });
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(answer(request));
});
