// The bridge initialisation script: the sender behind postMessage of the internals object. It
// POSTs each call to the request endpoint when it can tell that no service worker sees this
// document's requests, and otherwise posts it over the message channel. The invoke key lives only
// in this closure, and no page script may see it: everything the key, or a value that holds it,
// passes through is taken here, before any page script runs; key-bearing objects have no
// prototype; the engine and the endpoint get only primitive strings. Nothing the sender uses is
// looked up on a page-reachable object when a call is made: the bundle receives the sender (and
// hands over its reply delivery) through a one-shot handoff it removes at once.
(function () {
  'use strict';
  // Filled per web view; comes before the key so that no key could ever be taken for it.
  const scheme = __TEMPLATE_protocol_scheme__;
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
  const Reply = Response.prototype;
  const replyHeaders = describe(Reply, 'headers').get;
  const readers = [Reply.json, Reply.text, Reply.arrayBuffer];
  const then = Promise.prototype.then;
  const toLowerCase = String.prototype.toLowerCase;
  const indexOf = String.prototype.indexOf;
  const slice = String.prototype.slice;
  const toText = String;
  const stringify = JSON.stringify;
  const iterator = Symbol.iterator;
  const encodeComponent = encodeURIComponent;
  const wellFormed = String.prototype.toWellFormed;
  const defineProperty = Object.defineProperty;
  const deleteProperty = Reflect.deleteProperty;
  const Err = Error;
  const console = window.console;
  const warn = console.warn;
  // A document without the message shim has no message channel (a page could put its own
  // window.ipc there later: it is never looked at again).
  const channel = window.ipc;
  const channelPost = channel && channel.postMessage;
  // Whether a service worker sees this document's requests. A window can outlive the document it
  // was made for (a frame keeps the window of its initial about:blank document), and the
  // service-worker container it keeps is the earlier document's, which says "no controller" for
  // good. So the endpoint is used only while the window still holds the document these scripts
  // were made for, and its container, read through getters taken now, reports no controller.
  const navigator = window.navigator;
  const documentOf = describe(window, 'document');
  const documentGet = documentOf && documentOf.get;
  const madeFor = documentGet && apply(documentGet, window, []);
  // Only secure contexts can have service workers.
  const secure = window.isSecureContext === true;
  const Workers = window.ServiceWorkerContainer;
  const workersOf = Workers && describe(Object.getPrototypeOf(navigator), 'serviceWorker');
  const controllerOf = workersOf && describe(Workers.prototype, 'controller');
  __RAW_process_ipc_message__
  const keyHeader = __TEMPLATE_invoke_key_header__;
  const callbackHeader = __TEMPLATE_callback_header__;
  const errorHeader = __TEMPLATE_error_header__;
  const incomplete = __TEMPLATE_incomplete_bridge_text__;
  // The bridge's own request headers by lower-case name: a page header of the same name is left
  // out rather than joined to ours (which would send "<page value>, <key>").
  const ownHeaders = { __proto__: null, 'content-type': 1 };
  for (const name of [keyHeader, callbackHeader, errorHeader]) ownHeaders[apply(toLowerCase, name, [])] = 1;
  // The key's member of a posted message, as JSON text.
  const keyMember = stringify(__TEMPLATE_invoke_key_field__) + ':' + stringify(invokeKey);
  let endpointFailed = false;
  // The bundle's reply delivery (runCallback), handed over once.
  let deliver = null;

  // The address of one of the application's schemes: convertFileSrc, and the endpoint's.
  // A command key holding half of a surrogate pair is sent with U+FFFD in its place, as the
  // message channel reads it; encodeURIComponent would throw on it.
  function address(protocol, path) {
    const text = wellFormed && typeof path === 'string' ? apply(wellFormed, path, []) : path;
    return scheme + '://' + protocol + '.localhost/' + encodeComponent(text);
  }

  function unwatched() {
    if (!madeFor || apply(documentGet, window, []) !== madeFor) return false;
    if (!secure) return true;
    if (!controllerOf) return false;
    try {
      const workers = apply(workersOf.get, navigator, []);
      return !!workers && apply(controllerOf.get, workers, []) === null;
    } catch (failure) {
      // A document that may not ask (a sandboxed one) cannot tell.
      return false;
    }
  }

  // A page's headers (a record, pairs or a Headers object) as a record of text to text, without
  // the names in `skip`. Names come out in lower case.
  function headerRecord(given, skip) {
    const record = { __proto__: null };
    apply(headersForEach, new Headers(given), [function (value, name) {
      if (!skip[name]) record[name] = value;
    }]);
    return record;
  }

  function member(name, value) {
    const json = ipcEncoder.json(value);
    return json === undefined ? '' : ',"' + name + '":' + json;
  }

  // The message channel: one JSON text put together from primitive strings. It takes headers as a
  // map of text to text; pairs or a Headers object would reach it as an array or as nothing.
  function post(cmd, callback, error, payload, options) {
    if (typeof channelPost !== 'function') throw new Err(__TEMPLATE_channel_closed_text__);
    const copy = assign({ __proto__: null }, options);
    copy.customProtocolIpcBlocked = true;
    const given = copy.headers;
    if (given !== null && typeof given === 'object' && typeof given[iterator] === 'function') {
      copy.headers = headerRecord(given, { __proto__: null });
    }
    apply(channelPost, channel, ['{' + keyMember + member('cmd', cmd) + member('callback', callback) +
      member('error', error) + member('options', copy) + ',"payload":' + ipcEncoder.payload(payload) + '}']);
  }

  // A reply, read as its content type says; one that cannot be read rejects the call.
  function read(response, callback, error, fail) {
    const headers = apply(replyHeaders, response, []);
    const id = apply(headersGet, headers, [__TEMPLATE_reply_status_header__]) === 'ok' ? callback : error;
    const type = toText(apply(headersGet, headers, ['Content-Type']));
    const comma = apply(indexOf, type, [',']);
    const kind = comma < 0 ? type : apply(slice, type, [0, comma]);
    const reader = readers[kind === 'application/json' ? 0 : kind === 'text/plain' ? 1 : 2];
    apply(then, apply(reader, response, []), [function (data) {
      deliver(id, data);
    }, fail]);
  }

  function send(cmd, callback, error, payload, options) {
    function fail(failure) {
      deliver(error, failure);
    }
    if (endpointFailed || !unwatched()) return post(cmd, callback, error, payload, options);
    const url = address(__TEMPLATE_endpoint_scheme__, cmd);
    const encoded = processIpcMessage(payload);
    const headers = headerRecord(options && options.headers ? options.headers : undefined, ownHeaders);
    headers['Content-Type'] = encoded.contentType;
    headers[callbackHeader] = toText(callback);
    headers[errorHeader] = toText(error);
    headers[keyHeader] = invokeKey;
    // No prototype: nothing a page puts on Object.prototype is read while the request is made,
    // and the headers are a plain record, so no iterator of the page's converts them.
    const init = { __proto__: null, method: 'POST', body: encoded.data, headers: headers };
    apply(then, fetch(url, init), [function (response) {
      try {
        read(response, callback, error, fail);
      } catch (failure) {
        fail(failure);
      }
    }, function (reason) {
      // Calls that fail together warn once.
      if (!endpointFailed) apply(warn, console, ['bridge: the request endpoint failed, this page now uses the message channel', reason]);
      endpointFailed = true;
      try {
        post(cmd, callback, error, payload, options);
      } catch (failure) {
        fail(failure);
      }
    }]);
  }

  function sendIpcMessage(message) {
    // Without the bundle nobody could be answered: nothing is sent.
    if (deliver === null) throw new Err(incomplete);
    const error = message.error;
    try {
      send(message.cmd, message.callback, error, message.payload, message.options);
    } catch (failure) {
      deliver(error, failure);
    }
  }

  defineProperty(internals, 'postMessage', { value: sendIpcMessage });
  // The bundle takes this at once and removes it; a page can only ever find it where the bundle
  // did not run, and then it gets what invoke would have given it, nothing more.
  const handoff = __TEMPLATE_handoff_property__;
  defineProperty(internals, handoff, { configurable: true, value: function (reply) {
    deleteProperty(internals, handoff);
    if (deliver !== null || typeof reply !== 'function') return null;
    deliver = reply;
    return { __proto__: null, send: sendIpcMessage, address: address };
  } });
})();
