'use strict';
// Controls /channel/: a document it controls has no request endpoint, so its calls are posted.
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
