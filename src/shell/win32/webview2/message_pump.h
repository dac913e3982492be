// The nested wait of web view creation: WebView2 finishes its asynchronous steps through window
// messages of this thread, so the thread keeps dispatching them until the step reports back.
#pragma once

#include <functional>
#include <memory>

#include "common/result.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/errors.h"

namespace duvrel::shell::webview2 {

// Dispatches this thread's messages until `done()` is true. If the loop is told to quit first,
// the quit is put back for the outer loop, `*quit_seen` (when given) is set and the wait fails
// (E_ABORT as a WebView2 error).
Result<Unit> pump_messages_until(const std::function<bool()>& done, bool* quit_seen = nullptr);

// One asynchronous creation step: start it with a completion handler, wait (dispatching
// messages) for the handler, and take what it delivers. The wait also ends when `give_up` says
// so or the loop is told to quit (`*quit_seen`). The state is shared with the handler, which may
// still run after a failed wait. `delivered`, when given, runs inside the completion handler with
// what it delivers, before any other message is dispatched: what must not miss an event of the
// new object is done there.
template <class HandlerInterface, class Created, class Start>
Result<ComPtr<Created>> create_and_wait(Start start, const std::function<bool()>& give_up,
                                        bool* quit_seen,
                                        std::function<void(Created*)> delivered = {}) {
  struct State {
    bool done = false;
    HRESULT error = S_OK;
    ComPtr<Created> created;
  };
  auto state = std::make_shared<State>();
  ComPtr<HandlerInterface> handler =
      make_handler<HandlerInterface>([state, delivered](HRESULT error, Created* created) {
        state->done = true;
        state->error = error;
        state->created = created;
        if (delivered && SUCCEEDED(error) && created != nullptr) delivered(created);
        return S_OK;
      });
  if (const HRESULT hr = start(handler.Get()); FAILED(hr)) return webview2_error(hr);
  if (auto waited = pump_messages_until([&] { return state->done || give_up(); }, quit_seen);
      !waited) {
    return waited.error();
  }
  if (!state->done) return webview2_error(E_ABORT);
  if (FAILED(state->error)) return webview2_error(state->error);
  if (!state->created) return webview2_error(E_POINTER);
  return state->created;
}

}  // namespace duvrel::shell::webview2
