// The stand-in's engine: everything answers at once, and the first navigation starts the replay
// of the scenario file.
#include "webview2_runtime/objects/controller.h"
#include "webview2_runtime/objects/engine.h"
#include "webview2_runtime/objects/frames.h"
#include "replay.h"

namespace duvrel::standin {
namespace {

class ReplayEngine final : public Engine {
 public:
  void start(Done done) override { done(S_OK); }
  void create_page(ComPtr<Controller>, Done done) override { done(S_OK); }

  void navigate(Webview& webview, const std::wstring& uri) override {
    // Like WebView2, the navigation happens after Navigate returns, through the message loop.
    ComPtr<Webview> self(&webview);
    post([self, uri] {
      if (!self->closed()) self->navigate_now(uri, false);
    });
    if (!replay_started_) {
      replay_started_ = true;
      post([self] { Replay::start(self); });
    }
  }

  HRESULT execute_script(Webview*, Frame*, const std::wstring&,
                         ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler) override {
    if (handler) post([handler] { handler->Invoke(S_OK, L"null"); });
    return S_OK;
  }

 private:
  bool replay_started_ = false;
};

}  // namespace

Engine& engine() {
  static ReplayEngine instance;
  return instance;
}

}  // namespace duvrel::standin
