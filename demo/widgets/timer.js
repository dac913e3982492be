'use strict';
// A frame gets the page scripts too, with a bridge object of its own.
const out = document.getElementById('frame-refusal');
const bridge = window.__DUVREL_INTERNALS__;
if (!bridge) {
  out.textContent = 'No bridge here: open this page in duvrel-devhost.';
} else {
  bridge.invoke('plugin:app|version').then(
    (version) => { out.textContent = `Version ${version}.`; },
    (error) => { out.textContent = String(error); });
}

let left = 25 * 60;
let ticking = null;
const time = document.getElementById('time');
document.getElementById('start').addEventListener('click', (event) => {
  if (ticking !== null) {
    clearInterval(ticking);
    ticking = null;
    event.target.textContent = 'Start';
    return;
  }
  event.target.textContent = 'Pause';
  ticking = setInterval(() => {
    left = left > 0 ? left - 1 : 25 * 60;
    const minutes = String(Math.floor(left / 60)).padStart(2, '0');
    time.textContent = `${minutes}:${String(left % 60).padStart(2, '0')}`;
  }, 1000);
});
