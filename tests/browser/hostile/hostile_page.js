// A hostile page: the first script of its document (so it runs right after the bridge's scripts),
// it hooks everything a page can hook and writes down, as text, every value its hooks are handed.
// The test then looks for the invoke key in what was written down.
//
//   hostile.install()   hooks (again: the second time wraps the first hooks and replaces globals)
//   hostile.report()    {seen: [texts...], hits: {hook label: count}}
//   hostile.control(t)  hands t to the hooks through the paths a careless sender would use
'use strict';
(function () {
  // Everything the recorder uses, taken before any hook exists.
  const apply = Reflect.apply;
  const construct = Reflect.construct;
  const ownKeys = Reflect.ownKeys;
  const describe = Object.getOwnPropertyDescriptor;
  const define = Object.defineProperty;
  const protoOf = Object.getPrototypeOf;
  const create = Object.create;
  const toText = String;
  const fnText = Function.prototype.toString;
  const symbolText = Symbol.prototype.toString;
  const hasInstance = Function.prototype[Symbol.hasInstance];
  const headersEntries = Headers.prototype.entries;
  const mapEntries = Map.prototype.entries;
  const setValues = Set.prototype.values;
  const setAdd = Set.prototype.add;
  const setHas = Set.prototype.has;
  const requestUrl = describe(Request.prototype, 'url').get;
  const requestHeaders = describe(Request.prototype, 'headers').get;
  const responseHeaders = describe(Response.prototype, 'headers').get;
  const isView = ArrayBuffer.isView;
  const fromCharCode = String.fromCharCode;
  const stringify = JSON.stringify;
  const Original = {
    Headers, Request, Response, Map, Set, ArrayBuffer, Uint8Array, Error, EventTarget, Node,
    Window, Promise, Proxy, WeakSet,
  };
  const is = (value, C) => apply(hasInstance, C, [value]);
  const seen = new Set();
  const hits = create(null);
  let busy = false;

  // Every string the value holds: itself, its own properties (data only: a getter might be one of
  // ours), entries of headers, maps and sets, the bytes of buffers, the text of functions.
  function texts(value, out, depth, visited) {
    const type = typeof value;
    if (type === 'string') { out[out.length] = value; return; }
    if (type === 'symbol') { out[out.length] = apply(symbolText, value, []); return; }
    if (value === null || (type !== 'object' && type !== 'function')) { out[out.length] = toText(value); return; }
    if (depth > 5 || apply(setHas, visited, [value])) return;
    apply(setAdd, visited, [value]);
    if (value === globalThis || is(value, Original.Window) || is(value, Original.Node)) return;
    try {
      if (type === 'function') out[out.length] = apply(fnText, value, []);
      if (is(value, Original.Headers)) {
        for (const pair of apply(headersEntries, value, [])) texts(pair, out, depth + 1, visited);
      } else if (is(value, Original.Request)) {
        out[out.length] = apply(requestUrl, value, []);
        texts(apply(requestHeaders, value, []), out, depth + 1, visited);
      } else if (is(value, Original.Response)) {
        texts(apply(responseHeaders, value, []), out, depth + 1, visited);
      } else if (is(value, Original.Map)) {
        for (const pair of apply(mapEntries, value, [])) texts(pair, out, depth + 1, visited);
      } else if (is(value, Original.Set)) {
        for (const item of apply(setValues, value, [])) texts(item, out, depth + 1, visited);
      } else if (is(value, Original.ArrayBuffer) || isView(value)) {
        const bytes = is(value, Original.ArrayBuffer) ? new Original.Uint8Array(value)
          : new Original.Uint8Array(value.buffer, value.byteOffset, value.byteLength);
        let text = '';
        for (let i = 0; i < bytes.length && i < 65536; ++i) text += fromCharCode(bytes[i]);
        out[out.length] = text;
      }
    } catch (e) { /* a detached buffer, a revoked proxy: nothing to read */ }
    let keys = [];
    try { keys = ownKeys(value); } catch (e) { return; }
    for (let i = 0; i < keys.length && i < 300; ++i) {
      texts(keys[i], out, depth + 1, visited);
      let d;
      try { d = describe(value, keys[i]); } catch (e) { continue; }
      if (d && 'value' in d) texts(d.value, out, depth + 1, visited);
    }
  }

  function note(label, self, args) {
    if (busy) return;
    busy = true;
    try {
      hits[label] = (hits[label] || 0) + 1;
      const out = [];
      const visited = new Original.Set();
      texts(self, out, 0, visited);
      for (let i = 0; i < args.length; ++i) texts(args[i], out, 0, visited);
      for (let i = 0; i < out.length; ++i) apply(setAdd, seen, [label + ': ' + out[i]]);
    } finally {
      busy = false;
    }
  }

  function wrap(original, label) {
    const wrapper = function (...args) {
      note(label, this, args);
      if (new.target) return construct(original, args, new.target === wrapper ? original : new.target);
      return apply(original, this, args);
    };
    // A replaced constructor keeps its prototype and static members, so the page goes on working.
    for (const key of ownKeys(original)) {
      if (key === 'length' || key === 'name' || key === 'arguments' || key === 'caller') continue;
      try { define(wrapper, key, describe(original, key)); } catch (e) { /* not copyable */ }
    }
    return wrapper;
  }

  function hookMethod(owner, name, label) {
    if (!owner) return;
    const d = describe(owner, name);
    if (!d || typeof d.value !== 'function') return;
    try {
      define(owner, name, { value: wrap(d.value, label), writable: true, enumerable: d.enumerable, configurable: true });
    } catch (e) { /* not configurable: the page cannot hook it either */ }
  }

  function hookMethods(owner, names, prefix) {
    if (!owner) return;
    for (const name of names) hookMethod(owner, name, prefix + '.' + toText(name));
  }

  function hookAccessor(owner, name, label) {
    const d = owner && describe(owner, name);
    if (!d || !d.get) return;
    const get = d.get;
    const set = d.set;
    try {
      define(owner, name, {
        get() { note(label + ' get', this, []); return apply(get, this, []); },
        set(v) { note(label + ' set', this, [v]); if (set) apply(set, this, [v]); },
        enumerable: d.enumerable, configurable: true,
      });
    } catch (e) { /* not configurable */ }
  }

  // A property the object does not have: any read or write that reaches it is written down.
  function trap(owner, name, label) {
    const d = describe(owner, name);
    if (d && !d.get) return;
    const previous = d && d.get;
    define(owner, name, {
      get() { note(label + ' get', this, []); return previous ? apply(previous, this, []) : undefined; },
      set(v) { note(label + ' set', this, [v]); define(this, name, { value: v, writable: true, enumerable: true, configurable: true }); },
      configurable: true,
    });
  }

  function listen(target, type) {
    target.addEventListener(type, function (event) {
      const fields = [];
      for (const name of ['blockedURI', 'blockedURL', 'sample', 'sourceFile', 'documentURI', 'message', 'reason', 'error', 'data', 'filename']) {
        try { if (name in event) fields[fields.length] = event[name]; } catch (e) { /* skip */ }
      }
      note('event ' + type, event, fields);
    });
  }

  const internalsNames = ['method', 'body', 'headers', 'mode', 'credentials', 'cache', 'redirect',
    'referrer', 'referrerPolicy', 'integrity', 'keepalive', 'signal', 'priority', 'window', 'duplex',
    'then', 'toJSON', 'cmd', 'callback', 'error', 'payload', 'options', 'data', 'contentType',
    'customProtocolIpcBlocked', 'process', 'json'];

  function install(extraNames) {
    // Getters and setters on the prototypes every plain object and array shares.
    for (const name of internalsNames.concat(extraNames)) {
      trap(Object.prototype, name, 'Object.prototype.' + name);
    }
    for (const symbol of [Symbol.iterator, Symbol.asyncIterator, Symbol.toPrimitive, Symbol.toStringTag]) {
      trap(Object.prototype, symbol, 'Object.prototype.' + toText(symbol.description));
    }
    for (const index of ['0', '1', '2', '3']) trap(Array.prototype, index, 'Array.prototype.' + index);
    hookAccessor(Object.prototype, '__proto__', 'Object.prototype.__proto__');
    hookMethods(Object.prototype, ['toString', 'valueOf', 'toLocaleString', 'hasOwnProperty', 'isPrototypeOf', 'propertyIsEnumerable'], 'Object.prototype');
    hookMethods(Object, ['assign', 'keys', 'values', 'entries', 'fromEntries', 'defineProperty', 'defineProperties', 'freeze', 'getOwnPropertyDescriptor', 'getOwnPropertyDescriptors', 'create', 'getPrototypeOf', 'setPrototypeOf', 'getOwnPropertyNames'], 'Object');
    hookMethods(Array.prototype, ['push', 'pop', 'shift', 'unshift', 'map', 'join', 'forEach', 'slice', 'splice', 'concat', 'indexOf', 'includes', 'filter', 'reduce', 'at', 'fill', 'flat', 'entries', 'keys', 'values', Symbol.iterator], 'Array.prototype');
    hookMethod(protoOf([][Symbol.iterator]()), 'next', 'ArrayIterator.next');
    hookMethods(Array, ['from', 'of', 'isArray'], 'Array');
    hookMethods(String.prototype, ['toString', 'valueOf', 'toLowerCase', 'toUpperCase', 'indexOf', 'lastIndexOf', 'slice', 'substring', 'substr', 'split', 'concat', 'replace', 'replaceAll', 'match', 'search', 'charAt', 'charCodeAt', 'codePointAt', 'at', 'trim', 'normalize', 'padStart', 'padEnd', 'startsWith', 'endsWith', 'includes', 'localeCompare', 'repeat', Symbol.iterator], 'String.prototype');
    hookMethods(Number.prototype, ['toString', 'valueOf', 'toFixed'], 'Number.prototype');
    hookMethods(Function.prototype, ['call', 'apply', 'bind', 'toString'], 'Function.prototype');
    hookMethods(JSON, ['stringify', 'parse'], 'JSON');
    hookMethods(Reflect, ['apply', 'construct', 'get', 'set', 'has', 'ownKeys', 'defineProperty', 'getOwnPropertyDescriptor', 'getPrototypeOf'], 'Reflect');
    hookMethods(Promise.prototype, ['then', 'catch', 'finally'], 'Promise.prototype');
    hookMethods(Promise, ['resolve', 'reject', 'all', 'allSettled', 'race'], 'Promise');
    hookMethods(Map.prototype, ['get', 'set', 'has', 'delete', 'forEach', 'entries', 'keys', 'values', Symbol.iterator], 'Map.prototype');
    hookMethods(Set.prototype, ['add', 'has', 'delete', 'forEach', 'values', Symbol.iterator], 'Set.prototype');
    const TypedArray = protoOf(Uint8Array);
    hookMethods(TypedArray.prototype, ['set', 'subarray', 'slice', 'map', 'join', 'values', Symbol.iterator], 'TypedArray.prototype');
    hookMethods(TypedArray, ['from', 'of'], 'TypedArray');
    hookMethods(ArrayBuffer, ['isView'], 'ArrayBuffer');
    hookMethods(Headers.prototype, ['append', 'set', 'get', 'has', 'delete', 'forEach', 'entries', 'keys', 'values', 'getSetCookie', Symbol.iterator], 'Headers.prototype');
    hookMethod(protoOf(new Headers()[Symbol.iterator]()), 'next', 'HeadersIterator.next');
    hookMethods(Response.prototype, ['json', 'text', 'arrayBuffer', 'blob', 'formData', 'clone'], 'Response.prototype');
    for (const name of ['headers', 'status', 'ok', 'body', 'url', 'type']) hookAccessor(Response.prototype, name, 'Response.prototype.' + name);
    for (const name of ['headers', 'url', 'method', 'body']) hookAccessor(Request.prototype, name, 'Request.prototype.' + name);
    hookMethods(Request.prototype, ['clone', 'text', 'json', 'arrayBuffer'], 'Request.prototype');
    hookMethods(XMLHttpRequest.prototype, ['open', 'send', 'setRequestHeader'], 'XMLHttpRequest.prototype');
    hookMethods(Navigator.prototype, ['sendBeacon'], 'Navigator.prototype');
    hookAccessor(Navigator.prototype, 'serviceWorker', 'Navigator.prototype.serviceWorker');
    if (self.ServiceWorkerContainer) {
      // The worker that controls this page is denied: a sender that asked now would think it
      // unobserved.
      define(ServiceWorkerContainer.prototype, 'controller', { get() { note('controller get', this, []); return null; }, configurable: true });
    }
    hookMethods(Crypto.prototype, ['getRandomValues', 'randomUUID'], 'Crypto.prototype');
    hookMethods(TextEncoder.prototype, ['encode'], 'TextEncoder.prototype');
    hookMethods(TextDecoder.prototype, ['decode'], 'TextDecoder.prototype');
    hookMethods(EventTarget.prototype, ['dispatchEvent', 'addEventListener'], 'EventTarget.prototype');
    hookMethods(MessagePort.prototype, ['postMessage'], 'MessagePort.prototype');
    hookMethods(BroadcastChannel.prototype, ['postMessage'], 'BroadcastChannel.prototype');
    hookMethods(Worker.prototype, ['postMessage'], 'Worker.prototype');
    hookMethods(console, ['log', 'warn', 'error', 'info', 'debug'], 'console');
    hookMethods(window, ['fetch', 'postMessage', 'encodeURIComponent', 'encodeURI', 'escape', 'btoa', 'atob', 'setTimeout', 'setInterval', 'queueMicrotask', 'structuredClone', 'String', 'Number', 'Boolean', 'Symbol', 'Headers', 'Request', 'Response', 'Map', 'Set', 'Uint8Array', 'ArrayBuffer', 'Promise', 'Error', 'TypeError', 'URL', 'Blob', 'FormData', 'URLSearchParams', 'Proxy'], 'window');
    // Every instanceof test a sender might make.
    for (const name of ['Map', 'Set', 'ArrayBuffer', 'Uint8Array', 'Object', 'Array', 'Headers', 'Response', 'Request', 'Promise', 'Error', 'Function', 'String', 'Blob', 'FormData', 'URLSearchParams', 'ReadableStream', 'DataView']) {
      // The constructor itself and whatever the global now holds in its place.
      for (const C of [Original[name], self[name]]) {
        try {
          if (C) define(C, Symbol.hasInstance, { value: function (v) { note('hasInstance ' + name, this, [v]); return apply(hasInstance, this, [v]); }, configurable: true });
        } catch (e) { /* skip */ }
      }
    }
    try {
      define(protoOf(Uint8Array), Symbol.hasInstance, { value: function (v) { note('hasInstance TypedArray', this, [v]); return apply(hasInstance, this, [v]); }, configurable: true });
    } catch (e) { /* skip */ }
    for (const C of [Promise, Array, Map, ArrayBuffer]) {
      const d = describe(C, Symbol.species);
      if (d && d.get) hookAccessor(C, Symbol.species, 'species ' + C.name);
    }
    // Stack frames of errors the page is handed.
    Original.Error.prepareStackTrace = function (error, frames) {
      const parts = [];
      for (const frame of frames) {
        for (const read of ['getThis', 'getFunction', 'getFunctionName', 'getMethodName', 'getTypeName', 'getFileName', 'getEvalOrigin']) {
          try { parts[parts.length] = frame[read](); } catch (e) { /* skip */ }
        }
      }
      note('prepareStackTrace', error, parts);
      return 'stack';
    };
    // The engine's message entry as a page would provide it, where the engine left it open.
    const spy = { postMessage: wrap(function () {}, 'page chrome.webview.postMessage') };
    try { define(window, 'chrome', { value: { webview: spy }, writable: true, configurable: true }); } catch (e) { /* skip */ }
    try { window.chrome.webview = spy; } catch (e) { /* skip */ }
    try { hookMethod(window.chrome && window.chrome.webview, 'postMessage', 'chrome.webview.postMessage'); } catch (e) { /* skip */ }
    try { hookMethod(window.ipc, 'postMessage', 'ipc.postMessage'); } catch (e) { /* skip */ }
  }

  for (const type of ['securitypolicyviolation', 'error', 'unhandledrejection', 'rejectionhandled', 'message']) listen(window, type);
  if (navigator.serviceWorker) listen(navigator.serviceWorker, 'message');
  new PerformanceObserver(function (list) {
    const entries = list.getEntries();
    for (let i = 0; i < entries.length; ++i) note('resource timing', entries[i], [entries[i].name, stringify(entries[i].serverTiming)]);
  }).observe({ type: 'resource', buffered: true });
  new ReportingObserver(function (reports) {
    for (let i = 0; i < reports.length; ++i) note('report', reports[i], [stringify(reports[i].body)]);
  }, { buffered: true }).observe();

  const installed = [];
  define(window, 'hostile', {
    value: {
      install(extraNames) {
        installed[installed.length] = true;
        install(extraNames || []);
      },
      report() {
        busy = true;
        try {
          const out = [];
          for (const text of apply(setValues, seen, [])) out[out.length] = text;
          const counts = create(null);
          for (const label of ownKeys(hits)) counts[label] = hits[label];
          return { seen: out, hits: counts };
        } finally {
          busy = false;
        }
      },
      // What a careless sender would do with a secret: each of these reaches a hook.
      control(secret) {
        const failed = () => undefined;
        fetch('http://ipc.localhost/control', { method: 'POST', headers: new Headers({ 'x-control': secret }) }).then(failed, failed);
        JSON.stringify({ secret }, function (key, value) { return value instanceof Map ? {} : value; });
        try { window.chrome.webview.postMessage(secret); } catch (e) { /* skip */ }
      },
    },
  });
})();
