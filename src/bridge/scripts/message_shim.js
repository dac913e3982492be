// The message shim: window.ipc.postMessage(text) hands the text to the engine's page-message
// entry (window.chrome.webview.postMessage). The entry is taken when the document is created, so
// a page that later replaces window.chrome cannot sit between the bridge and the engine.
(function () {
  'use strict';
  const apply = Reflect.apply;
  const engine = window.chrome && window.chrome.webview;
  const enginePost = engine && engine.postMessage;
  function postMessage(message) {
    if (typeof enginePost === 'function') apply(enginePost, engine, [message]);
    else window.chrome.webview.postMessage(message);
  }
  Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: postMessage }) });
})();
