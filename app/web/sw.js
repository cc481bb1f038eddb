// The service worker: keeps one release of the game (every file of BELTWAY_WEB_SHIPPED in
// app/web/CMakeLists.txt, written in below by the build) in a cache named after that release, and
// answers the page's requests for them from it, so that after one visit the game loads and plays
// with no network. A new release (a new sw.js: the browser looks for one on every visit) fills
// its own cache first, takes over, and removes the caches of older releases; the page runs the new
// release from its next load on. Anything not listed goes to the network as usual.
'use strict';
var kRelease = 'beltway-@BELTWAY_RELEASE@';
var kFiles = [
@BELTWAY_SHIPPED_FILES@];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(kRelease).then(function (cache) {
    // Fresh from the server: the browser's HTTP cache may still hold the previous release's files.
    return cache.addAll(kFiles.map(function (name) { return new Request(name, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('beltway-') === 0 && name !== kRelease;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The listed file a request is for, or null. The page itself is asked for as the folder, as
// index.html, and with a query (?autoplay&level=3): all three are index.html.
function listedName(request) {
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return null;
  var name = url.pathname.slice(scope.pathname.length) || 'index.html';
  return kFiles.indexOf(name) >= 0 ? name : null;
}

self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  var name = listedName(event.request);
  if (!name) return;
  event.respondWith(caches.open(kRelease).then(function (cache) {
    return cache.match(name).then(function (kept) {
      return kept || fetch(event.request);
    });
  }));
});
