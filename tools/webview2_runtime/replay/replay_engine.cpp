// The stand-in's engine: everything answers at once, and the first navigation starts the replay
// of the scenario file.
#include "replay.h"
#include "replay_failures.h"
#include "webview2_runtime/objects/controller.h"
#include "webview2_runtime/objects/engine.h"
#include "webview2_runtime/objects/frames.h"

namespace duvrel::standin {
namespace {

class ReplayEngine final : public Engine {
 public:
  void start(const std::wstring&, Done done) override { done(S_OK); }
  void create_page(ComPtr<Controller>, Done done) override { done(S_OK); }
  bool accepts_unsupported() const override { return true; }
  HRESULT go(Webview&, int) override { return S_OK; }
  // The stand-in records what the host posts; no page receives it.
  HRESULT post_web_message(Webview&, const std::wstring&, bool) override { return S_OK; }

  void navigate(Webview& webview, const std::wstring& uri) override {
    // Like WebView2, the navigation happens after Navigate returns, through the message loop.
    ComPtr<Webview> self(&webview);
    set_latest_webview(self);
    std::optional<COREWEBVIEW2_WEB_ERROR_STATUS> failure;
    if (config().first_navigation_fails && !first_navigation_done_)
      failure = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(*config().first_navigation_fails);
    first_navigation_done_ = true;
    post([self, uri, failure] {
      if (!self->closed()) self->navigate_now(uri, false, failure);
    });
    if (!replay_started_) {
      replay_started_ = true;
      post([self] { Replay::start(self); });
    }
  }

  HRESULT execute_script(Webview*, Frame*, const std::wstring& script,
                         ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler) override {
    if (!handler) return S_OK;
    auto answer = [handler, json = Replay::script_answer(script)] {
      handler->Invoke(S_OK, json.c_str());
    };
    // A hanging page answers nothing until it responds again.
    if (page_hung()) {
      hold_until_answering(std::move(answer));
    } else {
      post(std::move(answer));
    }
    return S_OK;
  }

 private:
  bool replay_started_ = false;
  bool first_navigation_done_ = false;
};

}  // namespace

Engine& engine() {
  static ReplayEngine instance;
  return instance;
}

}  // namespace duvrel::standin
