// The message encoder: the body of one bridge call, as the request endpoint takes it. Bytes go as
// they are (an array of numbers counts as bytes); everything else as JSON, with the types JSON
// has no form for turned into ones it has.
const processIpcMessage = (function () {
  'use strict';
  const stringify = JSON.stringify;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const toBridge = __TEMPLATE_to_bridge_method__;
  function replacer(key, value) {
    if (value instanceof Map) return Object.fromEntries(value);
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value !== null && typeof value === 'object' && typeof value[toBridge] === 'function') {
      return value[toBridge]();
    }
    return value;
  }
  return function processIpcMessage(message) {
    if (message instanceof ArrayBuffer || isView(message) || isArray(message)) {
      // A plain array would reach the endpoint as its text ("1,2,3"); send its numbers as bytes.
      const data = isArray(message) ? Uint8Array.from(message) : message;
      return { contentType: 'application/octet-stream', data: data };
    }
    return { contentType: 'application/json', data: stringify(message, replacer) };
  };
})();
