// A page that gets the bridge of a frame to work for a document it was not made for. A frame
// whose address (or srcdoc) is set before it is inserted keeps the window of its initial
// about:blank document when the real document commits, and the engine does not run the
// document-created scripts again: the committed document has the bridge that was made for
// about:blank. A service-worker container read while the frame was still about:blank stays the
// about:blank document's, and says "no controller" for ever after.
//
//   realm.frame(internals, cmd, options)  inserts the frame and calls the bridge in it
//     options.src / options.srcdoc         what the frame shows
//     options.open                         neither: the about:blank document is rewritten with
//                                          document.open() and write() instead
//     options.touch                        read the frame's container while it is about:blank
//     options.early                        call the bridge while it is about:blank
//     options.probe                        a header value the frame's own request carries
//   resolves {reused, url, outcomes: ["status: value"...], seen: [worker's list] or null}
'use strict';
window.realm = (function () {
  function settle(promise) {
    return promise.then(v => 'fulfilled: ' + v, e => 'rejected: ' + (e && e.message ? e.message : e));
  }
  async function frame(internals, cmd, options) {
    const element = document.createElement('iframe');
    if (options.srcdoc !== undefined) element.srcdoc = options.srcdoc;
    else if (options.src !== undefined) element.src = options.src;
    const loaded = options.open ? Promise.resolve()
      : new Promise(resolve => element.addEventListener('load', resolve, { once: true }));
    document.body.appendChild(element);
    const blank = element.contentWindow;
    const calls = [];
    if (options.touch) void blank.navigator.serviceWorker;
    // A call from a document that is being replaced may never be answered (its request is
    // cancelled with the document); it only must not leak.
    if (options.early) {
      calls.push(Promise.race([settle(blank[internals].invoke(cmd)),
        new Promise(resolve => setTimeout(() => resolve('pending'), 3000))]));
    }
    if (options.open) {
      blank.document.open();
      blank.document.write('<!doctype html><p>written</p>');
      blank.document.close();
    }
    await loaded;
    const child = element.contentWindow;
    const result = { reused: child === blank, url: child.location.href, seen: null };
    calls.push(settle(child[internals].invoke(cmd)));
    calls.push(settle(child[internals].invoke(cmd, { second: true })));
    result.outcomes = await Promise.all(calls);
    // What the worker saw, asked through the frame's own requests (which it answers only when
    // it controls the frame).
    if (options.probe !== undefined) {
      await child.fetch('/sw/probe', { headers: { 'x-probe': options.probe } }).catch(() => {});
      const seen = await child.fetch('/sw/seen').then(r => r.ok ? r.json() : null, () => null);
      result.seen = Array.isArray(seen) ? seen : null;
    }
    return result;
  }
  return { frame: frame };
})();
