// Logs what the page sees of the keyboard, focus and zoom; the test reads the lines.
const log = (text) => console.log('keys: ' + text);
const loads = Number(sessionStorage.getItem('loads') || 0) + 1;
sessionStorage.setItem('loads', String(loads));

const mods = (e) =>
  [e.altKey && 'alt', e.ctrlKey && 'ctrl', e.metaKey && 'meta', e.shiftKey && 'shift']
    .filter(Boolean).join('+') || 'none';
const where = (e) => e.target.id || e.target.nodeName;
for (const type of ['keydown', 'keyup']) {
  document.addEventListener(type, (e) => {
    log(`${type} key=${JSON.stringify(e.key)} code=${e.code} keyCode=${e.keyCode} ` +
        `mods=${mods(e)} repeat=${e.repeat} on=${where(e)}`);
  }, true);
}
document.addEventListener('input', (e) => {
  log(`input ${e.inputType} data=${JSON.stringify(e.data)} on=${where(e)} ` +
      `value=${JSON.stringify(e.target.value)}`);
}, true);
document.addEventListener('focusin', (e) => log(`focus ${where(e)}`));
document.getElementById('signin').addEventListener('submit', (e) => {
  e.preventDefault();
  const form = new FormData(e.target);
  log(`submit user=${JSON.stringify(form.get('user'))} password=${JSON.stringify(form.get('password'))}`);
});
document.addEventListener('wheel', (e) => log(`wheel ctrl=${e.ctrlKey}`), {passive: true});

const metrics = () => {
  const box = document.getElementById('box').getBoundingClientRect();
  const round = (v) => Math.round(v * 1000) / 1000;
  return `dpr=${round(devicePixelRatio)} scale=${round(visualViewport.scale)} innerWidth=${innerWidth} box=${box.width}`;
};
// Every zoom step the test takes ends with Ctrl going up: the page's metrics a moment later.
let step = 0;
document.addEventListener('keyup', (e) => {
  if (e.key !== 'Control') return;
  const n = ++step;
  setTimeout(() => log(`step ${n} ${metrics()}`), 400);
});
// Escape ends the test run.
document.addEventListener('keydown', (e) => { if (e.key === 'Escape') log('close now'); });
log(`loaded ${loads} ${metrics()}`);
// In the bare test host (children/accelerator_host.cpp), which moves the focus on these messages:
// to the last element, then to the first.
if (location.hash === '#host' && window.chrome && window.chrome.webview) {
  setTimeout(() => window.chrome.webview.postMessage('previous'), 300);
  setTimeout(() => window.chrome.webview.postMessage('next'), 900);
}
