// What the engine's own document script tells: the top document's title as it changes, and the
// permission requests the page makes, held until the program has decided (PermissionRequested).
#include "chromium_engine.h"
#include "webview2_runtime/objects/event_args.h"

namespace duvrel::chromium_runtime {
namespace {

using shell::widen;
using standin::make_com;
using standin::record;

// Every document gets it after the message entry. It takes its binding out of the page's reach;
// the requests it wraps ask first and go on, to the browser, once the program has answered (its
// decision is then the browser's setting for the origin).
constexpr char kSignalScript[] = R"js((function () {
  'use strict';
  const signal = globalThis.__duvrelEngineSignal;
  if (typeof signal !== 'function') return;
  delete globalThis.__duvrelEngineSignal;
  const stringify = JSON.stringify;
  const send = (message) => signal(stringify(message));
  let title = null;
  const report = () => {
    if (document.title !== title) send({title: (title = document.title)});
  };
  new MutationObserver(report).observe(document, {subtree: true, childList: true, characterData: true});
  const waiting = new Map();
  let next = 0;
  Object.defineProperty(globalThis, '__duvrelPermissionAnswer', {
    value: (id) => { const go = waiting.get(id); waiting.delete(id); if (go) go(); },
  });
  const ask = (kind) => new Promise((go) => {
    const id = ++next;
    waiting.set(id, go);
    const gesture = !!(navigator.userActivation && navigator.userActivation.isActive);
    send({permission: kind, id, gesture});
  });
  const wrap = (object, name, kinds) => {
    if (!object || typeof object[name] !== 'function') return;
    const original = object[name];
    object[name] = {[name](...args) {
      let asked = Promise.resolve();
      for (const kind of kinds(...args)) asked = asked.then(() => ask(kind));
      return asked.then(() => original.apply(this, args));
    }}[name];
  };
  const global = globalThis;
  if (global.Notification) wrap(global.Notification, 'requestPermission', () => ['notifications']);
  if (global.Clipboard) {
    wrap(global.Clipboard.prototype, 'readText', () => ['clipboard-read']);
    wrap(global.Clipboard.prototype, 'read', () => ['clipboard-read']);
  }
  if (global.Geolocation) wrap(global.Geolocation.prototype, 'getCurrentPosition', () => ['geolocation']);
  if (global.MediaDevices) {
    wrap(global.MediaDevices.prototype, 'getUserMedia', (constraints) => [
      ...(constraints && constraints.video ? ['camera'] : []),
      ...(constraints && constraints.audio ? ['microphone'] : []),
    ]);
  }
})();)js";

struct Kind {
  const char* name;  // the script's, also the browser's permission name
  COREWEBVIEW2_PERMISSION_KIND kind;
};
constexpr Kind kKinds[] = {
    {"notifications", COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS},
    {"clipboard-read", COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ},
    {"geolocation", COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION},
    {"camera", COREWEBVIEW2_PERMISSION_KIND_CAMERA},
    {"microphone", COREWEBVIEW2_PERMISSION_KIND_MICROPHONE},
};

// "scheme://host[:port]" of an address; the address itself when it has no such part.
std::string origin_of(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t path = url.find('/', scheme + 3);
  return path == std::string::npos ? url : url.substr(0, path);
}

}  // namespace

std::string ChromiumEngine::signal_script() { return kSignalScript; }

void ChromiumEngine::on_signal(const std::string& session, const Json& params) {
  if (!webview_ || closed_) return;
  const std::int64_t context = integer_member(params, "executionContextId").value_or(0);
  const std::optional<std::string> frame = contexts_.frame_of(session, context);
  const std::optional<Json> message = devtools::parse_json(string_member(params, "payload"));
  if (!frame || !message || !message->is_object()) return;
  if (const Json* title = member(*message, "title"); title != nullptr && title->is_string()) {
    if (*frame != page_target_) return;
    document_titled_ = !title->get<std::string>().empty();
    // Without one of its own the document's title is the browser's default (its address).
    const std::wstring shown = document_titled_ ? widen(title->get<std::string>()) : address_title_;
    if (shown != webview_->title()) webview_->change_title(shown);
    return;
  }
  const std::string name = string_member(*message, "permission");
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds) {
    if (name == k.name) kind = &k;
  }
  const std::int64_t id = integer_member(*message, "id").value_or(0);
  if (kind == nullptr || id == 0) return;
  const std::string url = contexts_.url_of(*frame);
  auto args =
      make_com<standin::PermissionArgs>(widen(url), kind->kind, bool_member(*message, "gesture"));
  ComPtr<Webview> webview = webview_;
  webview->raise_permission(args.Get());
  auto decide = [this, args, session, context, id, name = std::string(kind->name),
                 origin = origin_of(url)] {
    if (!devtools_) return;
    // The default is the browser's own: its prompt, which nobody answers in a headless browser.
    const COREWEBVIEW2_PERMISSION_STATE state = args->state();
    const char* setting = state == COREWEBVIEW2_PERMISSION_STATE_ALLOW  ? "granted"
                          : state == COREWEBVIEW2_PERMISSION_STATE_DENY ? "denied"
                                                                        : "prompt";
    record({{"event", "permission"}, {"name", name}, {"origin", origin}, {"setting", setting}});
    devtools_->send("", "Browser.setPermission",
                    {{"permission", {{"name", name}}}, {"setting", setting}, {"origin", origin}},
                    [this, session, context, id](const Json&, const std::string&) {
                      if (!devtools_) return;
                      devtools_->send(session, "Runtime.evaluate",
                                      {{"expression", "globalThis.__duvrelPermissionAnswer(" +
                                                          std::to_string(id) + ")"},
                                       {"contextId", context}});
                    });
  };
  const auto& deferral = args->deferral();
  if (deferral->taken && !deferral->completed) {
    deferral->on_complete = decide;  // the page waits until then
  } else {
    decide();
  }
}

}  // namespace duvrel::chromium_runtime
