'use strict';
// A service worker over /realm/ that writes down every request its pages make and hands the
// list to the page that asks for /realm/seen.
const seen = [];
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (new URL(request.url).pathname === '/realm/seen') {
    event.respondWith(new Response(JSON.stringify(seen), {headers: {'Content-Type': 'application/json'}}));
    return;
  }
  const lines = [request.method + ' ' + request.url];
  for (const [name, value] of request.headers) lines.push(name + ': ' + value);
  seen.push(lines.join('\n'));
});
