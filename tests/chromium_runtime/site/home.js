'use strict';
// The end-to-end page: each line it logs is read by the test; "e2e: done" ends the program.
const log = (text) => console.log('e2e: ' + text);

const frameDone = new Promise((resolve) => {
  window.addEventListener('message', (event) => {
    if (event.data === 'frame-done') resolve('frame');
  });
  setTimeout(() => resolve('frame timed out'), 20000);
});

const clicked = new Promise((resolve) => {
  document.getElementById('click').addEventListener('click', (event) => resolve(event.detail));
});

// A frame whose address is set before it is inserted keeps the window of its initial
// about:blank document, and the service-worker container read there. A worker controls the
// frame's document; the bridge must not let it see a call.
async function reusedWindow() {
  // Each step gives up after a while, so that a step that never ends is named in the log.
  const within = (promise, step) => Promise.race([promise,
    new Promise((resolve, reject) => setTimeout(() => reject(new Error('timed out: ' + step)), 10000))]);
  // This page is outside the worker's scope (its `ready` never settles): wait for the worker.
  const active = (registration) => new Promise((resolve) => {
    const worker = registration.installing || registration.waiting || registration.active;
    if (worker.state === 'activated') resolve();
    worker.addEventListener('statechange', () => worker.state === 'activated' && resolve());
  });
  const registration = await within(navigator.serviceWorker.register('/realm/worker.js', {scope: '/realm/'})
    .then(active), 'worker').then(() => 'ok', (error) => String(error));
  const frame = document.createElement('iframe');
  frame.src = '/realm/frame.html';
  frame.style.display = 'none';
  const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, {once: true}));
  document.body.append(frame);
  const blank = frame.contentWindow;
  void blank.navigator.serviceWorker;
  await within(loaded, 'frame load').catch((error) => log('realm ' + error));
  const child = frame.contentWindow;
  const outcome = await within(child.__DUVREL_INTERNALS__.invoke('plugin:window|minimize'), 'invoke')
    .then(() => 'allowed', (error) => String(error));
  const seen = await within(child.fetch('/realm/seen').then((r) => r.json()), 'seen').catch(() => null);
  const watched = Array.isArray(seen) && seen.some((r) => r.includes('/realm/frame.html'));
  const leaked = Array.isArray(seen) && seen.some((r) => r.includes('ipc.localhost'));
  log(`realm worker ${registration} reused ${child === blank} watched ${watched} leaked ${leaked}`);
  log('realm invoke ' + outcome);
}

async function main() {
  log('colour-scheme ' + (matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light'));
  const button = document.getElementById('click').getBoundingClientRect();
  log(`button ${Math.round(button.left + button.width / 2)} ${Math.round(button.top + button.height / 2)}`);

  try {
    await window.__DUVREL_INTERNALS__.invoke('plugin:window|maximize');
    log('invoke allowed');
  } catch (error) {
    log('invoke ' + String(error));
  }

  const local = await fetch('http://duvrel.localhost/');
  const body = await local.text();
  log(`local ${local.status} ${local.headers.get('Content-Type')} ${body.length}`);
  const missing = await fetch('http://duvrel.localhost/no-such-page');
  log(`local-missing ${missing.status} ${missing.headers.get('Content-Type')}`);

  // A call with the wrong key must never be answered: neither a reply nor a failure.
  const wrong = fetch('http://ipc.localhost/plugin%3Awindow%7Cmaximize', {
    method: 'POST',
    headers: {'Content-Type': 'application/json', 'Duvrel-Callback': '1', 'Duvrel-Error': '2',
              'Duvrel-Invoke-Key': '0000000000wrong00000'},
    body: '{}',
  }).then((response) => 'answered ' + response.status, (error) => 'failed ' + error);
  log('wrong-key ' + await Promise.race([wrong, new Promise((r) => setTimeout(() => r('pending'), 3000))]));

  log(await frameDone);
  await reusedWindow();

  // A window the page asks for: the program decides, and no window opens.
  window.open('https://frame.example/frame.html?popup', '_blank');
  // A download: the program says where it goes.
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob(['study notes\n'], {type: 'text/plain'}));
  link.download = 'duvrel-end-to-end-notes.txt';
  document.body.append(link);
  link.click();

  log('ready for a click');
  const detail = await Promise.race([clicked, new Promise((r) => setTimeout(() => r('none'), 30000))]);
  log('clicked ' + detail);
  log('done');
}
main().catch((error) => log('failed ' + error));
