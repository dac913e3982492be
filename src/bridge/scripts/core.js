// The core: callbacks by random id, invoke, and the address of the application's schemes.
const callbacks = new Map();
function unregisterCallback(id) {
  callbacks.delete(id);
}
function transformCallback(callback, once) {
  const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
  callbacks.set(id, function (data) {
    if (once) unregisterCallback(id);
    return callback && callback(data);
  });
  return id;
}
function runCallback(id, data) {
  const callback = callbacks.get(id);
  if (callback) {
    callback(data);
  } else {
    console.warn('bridge: no callback with id ' + id + ' (the page may have been reloaded while a command was running)');
  }
}
function convertFileSrc(filePath, protocol) {
  return address(protocol === undefined ? 'asset' : protocol, filePath);
}
function invoke(cmd, payload, options) {
  if (payload === undefined) payload = {};
  return new Promise(function (resolve, reject) {
    const callback = transformCallback(function (result) {
      resolve(result);
      unregisterCallback(error);
    }, true);
    const error = transformCallback(function (reason) {
      reject(reason);
      unregisterCallback(callback);
    }, true);
    try {
      ipc({ cmd: cmd, callback: callback, error: error, payload: payload, options: options });
    } catch (failure) {
      unregisterCallback(callback);
      unregisterCallback(error);
      throw failure;
    }
  });
}
define(internals, 'convertFileSrc', convertFileSrc);
define(internals, 'transformCallback', transformCallback);
define(internals, 'unregisterCallback', unregisterCallback);
define(internals, 'runCallback', runCallback);
define(internals, 'callbacks', callbacks);
define(internals, 'invoke', invoke);
