// The message router: with the brownfield pattern every call goes straight to the sender. No
// other pattern is built into this application; calls under one fail rather than wait forever.
const pattern = internals[__TEMPLATE_pattern_property__].pattern;
define(internals, 'ipc', Object.freeze(pattern === 'brownfield'
  ? function ipc(message) { internals.postMessage(message); }
  : function ipc() { throw new Error('bridge: unsupported pattern ' + pattern); }));
