// The message shim: window.ipc.postMessage(text) hands the text to the engine's page-message
// entry (window.chrome.webview.postMessage). The entry is taken when the document is created,
// before any page script runs, and never looked up again: a page that later provides its own
// window.chrome.webview would otherwise receive every message, invoke key included. A document
// that has no engine entry at creation has no message channel at all.
(function () {
  'use strict';
  const apply = Reflect.apply;
  const Err = Error;
  const engine = window.chrome && window.chrome.webview;
  const enginePost = engine && engine.postMessage;
  const available = typeof enginePost === 'function';
  function postMessage(message) {
    if (!available) throw new Err(__TEMPLATE_channel_closed_text__);
    apply(enginePost, engine, [message]);
  }
  Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: postMessage }) });
})();
