// A service worker as many web applications ship one: it takes control of its pages at once and
// sees every request they make. It writes each one down (method, address, every header) and
// hands the list to the page that asks for /sw/seen.
'use strict';
const seen = [];
self.addEventListener('install', function () { self.skipWaiting(); });
self.addEventListener('activate', function (event) { event.waitUntil(self.clients.claim()); });
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (new URL(request.url).pathname === '/sw/seen') {
    event.respondWith(new Response(JSON.stringify(seen), { headers: { 'Content-Type': 'application/json' } }));
    return;
  }
  const lines = [request.method + ' ' + request.url];
  for (const [name, value] of request.headers) lines.push(name + ': ' + value);
  seen.push(lines.join('\n'));
});
