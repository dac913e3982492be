// The message encoder: the body of one bridge call, as the request endpoint takes it. Bytes go as
// they are (an array of numbers counts as bytes); everything else as JSON, with the types JSON
// has no form for turned into ones it has. What it uses is taken when the document is created;
// it only ever sees the page's own values, never the invoke key. It runs inside the
// initialisation script and uses that script's `apply`.
const ipcEncoder = (function () {
  'use strict';
  const stringify = JSON.stringify;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const fromEntries = Object.fromEntries;
  const arrayFrom = Array.from;
  const MapType = Map;
  const Bytes = Uint8Array;
  const Buffer = ArrayBuffer;
  const bytesFrom = Uint8Array.from;
  const toBridge = __TEMPLATE_to_bridge_method__;
  function replacer(key, value) {
    if (value === null || typeof value !== 'object') return value;
    if (value instanceof MapType) return fromEntries(value);
    if (value instanceof Bytes) return arrayFrom(value);
    if (value instanceof Buffer) return arrayFrom(new Bytes(value));
    if (typeof value[toBridge] === 'function') return value[toBridge]();
    return value;
  }
  function encode(value) {
    return stringify(value, replacer);
  }
  // A call's payload as JSON; one with no JSON form (a function, a BigInt, a cycle) rejects the
  // call with that reason instead of being sent as nothing.
  function encodePayload(value) {
    let json;
    let reason = 'it has no JSON form';
    try {
      json = encode(value);
    } catch (failure) {
      reason = toText(failure);
    }
    if (json === undefined) throw new Err('bridge: the call\'s payload cannot be sent as JSON: ' + reason);
    return json;
  }
  function processIpcMessage(message) {
    if (message instanceof Buffer || isView(message) || isArray(message)) {
      // A plain array would reach the endpoint as its text ("1,2,3"); send its numbers as bytes.
      const data = isArray(message) ? apply(bytesFrom, Bytes, [message]) : message;
      return { __proto__: null, contentType: 'application/octet-stream', data: data };
    }
    return { __proto__: null, contentType: 'application/json', data: encodePayload(message) };
  }
  return { __proto__: null, process: processIpcMessage, json: encode, payload: encodePayload };
})();
const processIpcMessage = ipcEncoder.process;
