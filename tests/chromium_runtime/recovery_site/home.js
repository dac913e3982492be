// Each load: a bridge call (refused by the permission set), the local origin, then one line once
// the page has been painted.
const log = (text) => console.log('recovery: ' + text);

async function run() {
  try {
    await window.__DUVREL_INTERNALS__.invoke('plugin:window|maximize');
    log('invoke allowed');
  } catch (error) {
    log('invoke ' + String(error));
  }
  try {
    const local = await fetch('http://duvrel.localhost/');
    const body = await local.text();
    log(`local ${local.status} ${local.headers.get('Content-Type')} ${body.length}`);
  } catch (error) {
    log('local failed ' + String(error));
  }
  // Two frames later the page's pixels have been produced.
  requestAnimationFrame(() => requestAnimationFrame(() => log('loaded')));
  // The page keeps running whatever happens to its frame.
  let ticks = 0;
  setInterval(() => log('tick ' + ++ticks), 250);
}

run();
