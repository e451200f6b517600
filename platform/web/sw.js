// The page's service worker: keeps the page, its manifest and its icons for use offline, and the
// collections the page fetched from its site. Its version is the page's own hash, written in when
// the page is built, so a new page makes a new worker: it fetches the new files, takes over, and
// drops the old ones. A page opened from a file runs without it.
'use strict';

const version = '@ZANDREL_WEB_VERSION@';
const pageCache = 'zandrel-page-' + version;
// Collections (?collection=URL) are fetched afresh when the network answers, kept for when not.
const libraryCache = 'zandrel-library';
const pageFiles = ['index.html', 'manifest.webmanifest', 'icons/zandrel-192.png',
                   'icons/zandrel-512.png'];

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache, which may still hold the old page.
  event.waitUntil(caches.open(pageCache)
      .then((cache) => cache.addAll(pageFiles.map((f) => new Request(f, {cache: 'reload'}))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('zandrel-page-') &&
                                                       n !== pageCache)
                                       .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const name = url.pathname.slice(scope.pathname.length);
  // The page, whatever its parameters, at its folder's address too.
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) {
    event.respondWith(caches.open(pageCache)
        .then((cache) => cache.match('index.html'))
        .then((page) => page || fetch(request)));
    return;
  }
  if (pageFiles.includes(name)) {
    event.respondWith(caches.open(pageCache)
        .then((cache) => cache.match(name))
        .then((kept) => kept || fetch(request)));
    return;
  }
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(libraryCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }, () => caches.open(libraryCache)
      .then((cache) => cache.match(request))
      .then((kept) => kept || Response.error())));
});
