// The bridge initialisation script: the sender behind postMessage of the internals object. It
// POSTs each call to the request endpoint and, once that has failed in this document, posts it
// over the message channel instead. The invoke key lives only in this closure.
(function () {
  'use strict';
  const invokeKey = __TEMPLATE_invoke_key__;
  // Carried for replies that arrive as channel data; this application never sends any.
  const osName = __TEMPLATE_os_name__;
  const fetchChannelDataCommand = __TEMPLATE_channel_fetch_command__;
  const internals = window[__TEMPLATE_internals_object__];
  // Taken before any page script runs: the key passes through these, so a page must not be able
  // to replace them.
  const fetch = window.fetch;
  const Headers = window.Headers;
  const headersSet = Headers.prototype.set;
  const apply = Reflect.apply;
  const assign = Object.assign;
  __RAW_process_ipc_message__
  let endpointFailed = false;

  function sendIpcMessage(message) {
    const cmd = message.cmd;
    const callback = message.callback;
    const error = message.error;
    const payload = message.payload;
    const options = message.options;
    if (!endpointFailed) {
      const encoded = processIpcMessage(payload);
      const headers = new Headers(options && options.headers ? options.headers : undefined);
      apply(headersSet, headers, ['Content-Type', encoded.contentType]);
      apply(headersSet, headers, [__TEMPLATE_callback_header__, String(callback)]);
      apply(headersSet, headers, [__TEMPLATE_error_header__, String(error)]);
      apply(headersSet, headers, [__TEMPLATE_invoke_key_header__, invokeKey]);
      // No prototype: nothing a page puts on Object.prototype is read while the request is made.
      const init = { __proto__: null, method: 'POST', body: encoded.data, headers: headers };
      const url = internals.convertFileSrc(cmd, __TEMPLATE_endpoint_scheme__);
      fetch(url, init).then(function (response) {
        const id = response.headers.get(__TEMPLATE_reply_status_header__) === 'ok' ? callback : error;
        const type = (response.headers.get('Content-Type') || '').split(',')[0];
        const value = type === 'application/json' ? response.json()
          : type === 'text/plain' ? response.text() : response.arrayBuffer();
        return value.then(function (data) { internals.runCallback(id, data); });
      }, function (reason) {
        console.warn('bridge: the request endpoint failed, this page now uses the message channel', reason);
        endpointFailed = true;
        sendIpcMessage(message);
      });
      return;
    }
    const posted = {
      __proto__: null,
      cmd: cmd,
      callback: callback,
      error: error,
      options: assign({}, options, { customProtocolIpcBlocked: true }),
      payload: payload,
      [__TEMPLATE_invoke_key_field__]: invokeKey,
    };
    window.ipc.postMessage(processIpcMessage(posted).data);
  }

  Object.defineProperty(internals, 'postMessage', { value: sendIpcMessage });
})();
