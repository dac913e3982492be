'use strict';
// The page scripts give every document of the service the bridge object.
const bridge = window.__DUVREL_INTERNALS__;
const refusal = document.getElementById('refusal');
const localOrigin = document.getElementById('local-origin');

document.getElementById('maximize').addEventListener('click', async () => {
  if (!bridge) {
    refusal.textContent = 'No bridge here: open this page in duvrel-devhost.';
    return;
  }
  refusal.textContent = 'Asking…';
  try {
    await bridge.invoke('plugin:window|maximize');
    refusal.textContent = 'Allowed.';
  } catch (error) {
    refusal.textContent = String(error);
  }
});

// The local origin answers requests from the service origin across origins.
fetch(document.getElementById('offline').href)
  .then((response) => `Answers this page: ${response.status} ${response.headers.get('Content-Type')}`,
        () => 'Does not answer this page.')
  .then((text) => { localOrigin.textContent = text; });

// Keyboard first: typing goes to the e-mail field from the start, without scrolling to it.
document.getElementById('email').focus({preventScroll: true});

// The demo signs in without a server: it only says who would be signed in.
document.getElementById('signin').addEventListener('submit', (event) => {
  event.preventDefault();
  const form = new FormData(event.target);
  document.getElementById('signed-in').textContent =
    `Signed in as ${form.get('email')} (a password of ${form.get('password').length} characters).`;
  event.target.reset();
  document.getElementById('email').focus();
});
