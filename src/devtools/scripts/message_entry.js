// The engine's message entry, first in every document, as WebView2 gives each document
// window.chrome.webview.postMessage: the binding the engine adds to each session is taken and
// removed before the page can see it. Text goes as it is ("s" + text), anything else as JSON
// ("j" + JSON), as WebView2 hands messages to the application. The host's messages arrive through
// __duvrelEngineDeliver, which an engine that has them calls with the message's value: each
// 'message' listener gets an event whose data is that value.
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
  const listeners = [];
  const addEventListener = function addEventListener(type, listener) {
    if (type === 'message' && typeof listener === 'function' && !listeners.includes(listener))
      listeners.push(listener);
  };
  const removeEventListener = function removeEventListener(type, listener) {
    const at = listeners.indexOf(listener);
    if (type === 'message' && at >= 0) listeners.splice(at, 1);
  };
  Object.defineProperty(globalThis, '__duvrelEngineDeliver', {
    value: function (data) {
      for (const listener of listeners.slice()) {
        try {
          listener.call(globalThis.chrome.webview, {type: 'message', data, source: globalThis.chrome.webview});
        } catch (error) {
          setTimeout(() => { throw error; });
        }
      }
    },
  });
  let chrome = globalThis.chrome;
  if (chrome === null || (typeof chrome !== 'object' && typeof chrome !== 'function')) {
    chrome = {};
    Object.defineProperty(globalThis, 'chrome', {value: chrome, writable: true, configurable: true});
  }
  Object.defineProperty(chrome, 'webview', {
    value: Object.freeze({postMessage, addEventListener, removeEventListener}),
    enumerable: true,
  });
})();
