'use strict';
// The bridge's bounds through the real program. Each case is logged as "bounds: ready NAME" once
// its message is built; the test then resets the program's peak memory and creates go/NAME in
// the served folder, and the page makes the call and logs "bounds: NAME OUTCOME MS" (the time
// around the call, from performance.now).
const log = (text) => console.log('bounds: ' + text);
const MiB = 1024 * 1024;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function started(name) {
  log('ready ' + name);
  for (;;) {
    const answer = await fetch('/go/' + name, {cache: 'no-store'}).catch(() => null);
    if (answer && answer.ok) return;
    await sleep(30);
  }
}

// The call's outcome: what it resolved or rejected with, or "pending" after 10 s.
async function measured(name, call) {
  await started(name);
  const begun = performance.now();
  const outcome = await Promise.race([
    call().then((value) => 'resolved ' + JSON.stringify(value), (error) => 'rejected ' + String(error)),
    sleep(10000).then(() => 'pending'),
  ]);
  const ms = Math.round(performance.now() - begun);
  // Single line: the outcome's text may be long, only its start matters.
  log(`${name} ${ms} ${outcome.slice(0, 300).replace(/\n/g, ' ')}`);
}

// A frame that a service worker controls, whose calls go over the message channel.
async function channelFrame() {
  const registration = await navigator.serviceWorker.register('/channel/worker.js', {scope: '/channel/'});
  await new Promise((resolve) => {
    const worker = registration.installing || registration.waiting || registration.active;
    if (worker.state === 'activated') resolve();
    worker.addEventListener('statechange', () => worker.state === 'activated' && resolve());
  });
  const frame = document.createElement('iframe');
  const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, {once: true}));
  frame.src = '/channel/frame.html';
  document.body.append(frame);
  await loaded;
  return frame.contentWindow;
}

async function main() {
  const top = window.__DUVREL_INTERNALS__;
  const child = await channelFrame();
  log('frame controlled ' + (child.navigator.serviceWorker.controller !== null));
  const framed = child.__DUVREL_INTERNALS__;
  const cases = [
    ['endpoint-15', top, 15],
    ['channel-15', framed, 15],
    ['endpoint-20', top, 20],
    ['channel-20', framed, 20],
  ];
  for (const [name, bridge, size] of cases) {
    let payload = 'x'.repeat(size * MiB);
    await measured(name, () => bridge.invoke('plugin:bounds|big', payload));
    payload = null;
  }
  // Half of a surrogate pair in the command and in the payload.
  await measured('surrogate', () => framed.invoke('plugin:bounds|\uD800half', {text: 'a\uDC00b'}));
  // The program still answers ordinary calls on both ways.
  await measured('after-endpoint', () => top.invoke('plugin:window|maximize'));
  await measured('after-channel', () => framed.invoke('plugin:window|minimize'));
  log('done');
}
main().catch((error) => log('failed ' + error));
