// Keeps the page's files so that it plays offline. The cache is named after the build: a new build
// brings a new worker, which fills its own cache and then drops every older one.
'use strict';
const VERSION = '@VERSION@';
const CACHE = 'lexirun-' + VERSION;
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('lexirun-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The build's own files come from the cache (the page's address stands for index.html); anything
// else, or a file the cache lacks, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (name === '') name = 'index.html';
  if (name === null || !FILES.includes(name)) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(name))
      .then((hit) => hit || fetch(request)));
});
