// The message router: with the brownfield pattern every call goes straight to the sender. No
// other pattern is built into this application; calls under one fail rather than wait forever.
const pattern = patternObject.pattern;
const ipc = Object.freeze(pattern === 'brownfield'
  ? function ipc(message) { sender(message); }
  : function ipc() { throw new Err('bridge: unsupported pattern ' + pattern); });
define(internals, 'ipc', ipc);
