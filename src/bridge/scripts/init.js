// The bridge initialisation script: the sender behind postMessage of the internals object. It
// POSTs each call to the request endpoint and, once that has failed in this document, posts it
// over the message channel instead. The invoke key lives only in this closure, and no page script
// may see it: everything the key, or a value that holds it, passes through is taken here, before
// any page script runs; key-bearing objects have no prototype; the engine and the endpoint get
// only primitive strings.
(function () {
  'use strict';
  const invokeKey = __TEMPLATE_invoke_key__;
  // Carried for replies that arrive as channel data; this application never sends any.
  const osName = __TEMPLATE_os_name__;
  const fetchChannelDataCommand = __TEMPLATE_channel_fetch_command__;
  const internals = window[__TEMPLATE_internals_object__];
  const apply = Reflect.apply;
  const describe = Object.getOwnPropertyDescriptor;
  const assign = Object.assign;
  const fetch = window.fetch;
  const Headers = window.Headers;
  const headersForEach = Headers.prototype.forEach;
  const headersGet = Headers.prototype.get;
  const replyHeaders = describe(Response.prototype, 'headers').get;
  const readJson = Response.prototype.json;
  const readText = Response.prototype.text;
  const readBytes = Response.prototype.arrayBuffer;
  const then = Promise.prototype.then;
  const toLowerCase = String.prototype.toLowerCase;
  const indexOf = String.prototype.indexOf;
  const slice = String.prototype.slice;
  const toText = String;
  const stringify = JSON.stringify;
  const iterator = Symbol.iterator;
  const console = window.console;
  const warn = console.warn;
  const channel = window.ipc;
  const channelPost = channel.postMessage;
  // A service worker that controls this document sees every request it makes, headers included.
  // Whether one does is asked through getters taken now (the container itself is made lazily: most
  // documents never call the bridge).
  const navigator = window.navigator;
  const Workers = window.ServiceWorkerContainer;
  const workersDescriptor = Workers && describe(Navigator.prototype, 'serviceWorker');
  const controllerDescriptor = workersDescriptor && describe(Workers.prototype, 'controller');
  const workersOf = workersDescriptor && workersDescriptor.get;
  const controllerOf = controllerDescriptor && controllerDescriptor.get;
  __RAW_process_ipc_message__
  const encodeJson = ipcEncoder.json;
  const keyHeader = __TEMPLATE_invoke_key_header__;
  const callbackHeader = __TEMPLATE_callback_header__;
  const errorHeader = __TEMPLATE_error_header__;
  // The bridge's own request headers, by lower-case name: a page header of the same name is left
  // out rather than joined to ours (which would send "<page value>, <key>").
  const ownHeaders = { __proto__: null, 'content-type': true };
  ownHeaders[apply(toLowerCase, keyHeader, [])] = true;
  ownHeaders[apply(toLowerCase, callbackHeader, [])] = true;
  ownHeaders[apply(toLowerCase, errorHeader, [])] = true;
  // The key's member of a posted message, as JSON text.
  const keyMember = stringify(__TEMPLATE_invoke_key_field__) + ':' + stringify(invokeKey);
  let endpointFailed = false;

  function controlled() {
    if (!workersOf || !controllerOf) return false;
    try {
      const workers = apply(workersOf, navigator, []);
      return !!workers && apply(controllerOf, workers, []) !== null;
    } catch (failure) {
      // A document that may not use service workers (a sandboxed one) has none.
      return false;
    }
  }

  // A page's headers (a record, pairs or a Headers object) as a record of text to text, leaving
  // out the names in `skip`. Names come out in lower case.
  function headerRecord(given, skip) {
    const record = { __proto__: null };
    apply(headersForEach, new Headers(given), [function (value, name) {
      if (!skip || !skip[name]) record[name] = value;
    }]);
    return record;
  }

  function member(name, value) {
    const json = encodeJson(value);
    return json === undefined ? '' : ',"' + name + '":' + json;
  }

  // The message channel: one JSON text, put together from primitive strings.
  function post(cmd, callback, error, payload, options) {
    const copy = assign({ __proto__: null }, options);
    copy.customProtocolIpcBlocked = true;
    // The channel takes a map of text to text; pairs and Headers objects would reach it as an
    // array or as nothing.
    const given = copy.headers;
    if (given !== null && typeof given === 'object' && typeof given[iterator] === 'function') {
      copy.headers = headerRecord(given, null);
    }
    const text = '{' + keyMember + member('cmd', cmd) + member('callback', callback) +
      member('error', error) + member('options', copy) + member('payload', payload) + '}';
    apply(channelPost, channel, [text]);
  }

  // A reply that cannot be read rejects the call rather than leave it waiting.
  function read(response, callback, error) {
    let id = error;
    let reading;
    try {
      const headers = apply(replyHeaders, response, []);
      if (apply(headersGet, headers, [__TEMPLATE_reply_status_header__]) === 'ok') id = callback;
      const type = apply(headersGet, headers, ['Content-Type']);
      const comma = type === null ? -1 : apply(indexOf, type, [',']);
      const kind = comma < 0 ? type : apply(slice, type, [0, comma]);
      const reader = kind === 'application/json' ? readJson : kind === 'text/plain' ? readText : readBytes;
      reading = apply(reader, response, []);
    } catch (failure) {
      internals.runCallback(error, failure);
      return;
    }
    apply(then, reading, [function (data) {
      internals.runCallback(id, data);
    }, function (failure) {
      internals.runCallback(error, failure);
    }]);
  }

  function send(cmd, callback, error, payload, options) {
    if (endpointFailed || controlled()) {
      post(cmd, callback, error, payload, options);
      return;
    }
    const url = internals.convertFileSrc(cmd, __TEMPLATE_endpoint_scheme__);
    const callbackText = toText(callback);
    const errorText = toText(error);
    const encoded = processIpcMessage(payload);
    const headers = options && options.headers ? headerRecord(options.headers, ownHeaders) : { __proto__: null };
    headers['Content-Type'] = encoded.contentType;
    headers[callbackHeader] = callbackText;
    headers[errorHeader] = errorText;
    headers[keyHeader] = invokeKey;
    // No prototype: nothing a page puts on Object.prototype is read while the request is made,
    // and the headers are a plain record, so no iterator of the page's converts them.
    const init = { __proto__: null, method: 'POST', body: encoded.data, headers: headers };
    apply(then, fetch(url, init), [function (response) {
      read(response, callback, error);
    }, function (reason) {
      // Calls that fail together warn once.
      if (!endpointFailed) {
        endpointFailed = true;
        apply(warn, console, ['bridge: the request endpoint failed, this page now uses the message channel', reason]);
      }
      try {
        post(cmd, callback, error, payload, options);
      } catch (failure) {
        internals.runCallback(error, failure);
      }
    }]);
  }

  function sendIpcMessage(message) {
    const error = message.error;
    try {
      send(message.cmd, message.callback, error, message.payload, message.options);
    } catch (failure) {
      internals.runCallback(error, failure);
    }
  }

  Object.defineProperty(internals, 'postMessage', { value: sendIpcMessage });
})();
