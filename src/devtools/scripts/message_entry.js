// The engine's message entry, first in every document, as WebView2 gives each document
// window.chrome.webview.postMessage: the binding the engine adds to each session is taken and
// removed before the page can see it. Text goes as it is ("s" + text), anything else as JSON
// ("j" + JSON), as WebView2 hands messages to the application.
(function () {
  'use strict';
  const binding = globalThis.__duvrelEngineMessage;
  if (typeof binding !== 'function') return;
  delete globalThis.__duvrelEngineMessage;
  const stringify = JSON.stringify;
  const postMessage = function postMessage(message) {
    if (typeof message === 'string') {
      binding('s' + message);
      return;
    }
    const json = stringify(message);
    binding('j' + (json === undefined ? 'null' : json));
  };
  const ignore = function () {};
  let chrome = globalThis.chrome;
  if (chrome === null || (typeof chrome !== 'object' && typeof chrome !== 'function')) {
    chrome = {};
    Object.defineProperty(globalThis, 'chrome', {value: chrome, writable: true, configurable: true});
  }
  Object.defineProperty(chrome, 'webview', {
    value: Object.freeze({postMessage, addEventListener: ignore, removeEventListener: ignore}),
    enumerable: true,
  });
})();
