// Offline play: precaches this version's files at install and serves them
// from the cache. A new version installs beside the old one and waits: it
// takes over once no page of the old one is open, or when the page asks
// (its player is between runs, on the menu), so a run is never switched to
// new files halfway.
'use strict';
var BUILD = /*TW_BUILD*/{"version":"dev","files":{}}/*TW_BUILD*/;
var CACHE = 'tarrowin-' + BUILD.version;

function urls() {
  var out = ['./', 'index.html', 'manifest.webmanifest'];
  Object.keys(BUILD.files).forEach(function (name) { out.push(name + '?v=' + BUILD.files[name].hash); });
  return out;
}

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(urls()); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('tarrowin-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'apply') self.skipWaiting();
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // A page opened with any query (?level=3) is the one page.
  var key = request.mode === 'navigate' ? 'index.html' : request;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key, { ignoreSearch: request.mode === 'navigate' }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
