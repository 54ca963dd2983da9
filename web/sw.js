// The page's service worker: after a first visit the site's files come from its cache, so that the show plays
// again offline. make web writes the version and the list of files (web/make-site); a new version fills a
// cache of its own and the old one goes.
'use strict';

var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'velum-' + VERSION;
var SMALL = /\.(html|js|json|css|webmanifest|png|wasm)$|\/$/;  // fetched at install; the large files as the page asks

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(FILES.filter(function (name) { return SMALL.test(name); }).map(function (name) {
      return cache.add(new Request(name, { cache: 'no-cache' })).catch(function () { });  // missing: asked later
    }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name.indexOf('velum-') === 0 && name !== CACHE; })
      .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// A file of the site: from the cache, or from the network and then kept. Anything else goes to the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return;
  var name = url.pathname.slice(scope.pathname.length) || './';
  if (request.mode === 'navigate') name = './';
  if (FILES.indexOf(name) < 0) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name).then(function (kept) {
      if (kept) return kept;
      return fetch(request).then(function (response) {
        if (response.ok && response.status === 200) cache.put(name, response.clone()).catch(function () { });
        return response;
      });
    });
  }));
});

// The page asks, once it has everything, that every file be kept (those fetched before the worker ran).
self.addEventListener('message', function (event) {
  if (!event.data || event.data.type !== 'keep-all') return;
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(FILES.map(function (name) {
      return cache.match(name).then(function (kept) {
        return kept || cache.add(name).catch(function () { });
      });
    }));
  }));
});
