// The stand-in's engine: everything answers at once, and the first navigation starts the replay
// of the scenario file.
#include "replay.h"
#include "replay_failures.h"
#include "webview2_runtime/objects/controller.h"
#include "webview2_runtime/objects/engine.h"
#include "webview2_runtime/objects/frames.h"
#include "webview2_runtime/objects/process_failure.h"

namespace duvrel::standin {
namespace {

class ReplayEngine final : public Engine {
 public:
  void start(const std::wstring&, Done done) override {
    if (!armed_) {
      armed_ = true;
      Replay::arm_start();
    }
    if (const std::optional<CreationFailure> failure = take_creation_failure(false)) {
      done(failure->hresult);
      return;
    }
    done(S_OK);
  }
  void create_page(ComPtr<Controller> controller, Done done) override {
    if (const std::optional<CreationFailure> failure = take_creation_failure(true)) {
      if (failure->browser_exited) {
        ComPtr<ICoreWebView2Environment> environment;
        {
          QuietRecord quiet;
          controller->webview()->get_Environment(&environment);
        }
        raise_browser_process_exited(environment.Get(),
                                     COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED,
                                     GetCurrentProcessId());
      }
      done(failure->hresult);
      return;
    }
    done(S_OK);
  }
  bool accepts_unsupported() const override { return true; }
  HRESULT go(Webview&, int) override { return S_OK; }
  // The stand-in records what the host posts; no page receives it.
  HRESULT post_web_message(Webview&, const std::wstring&, bool) override { return S_OK; }

  void navigate(Webview& webview, const std::wstring& uri) override {
    if (take_held_navigation()) return;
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
  bool armed_ = false;
  bool replay_started_ = false;
  bool first_navigation_done_ = false;
};

}  // namespace

Engine& engine() {
  static ReplayEngine instance;
  return instance;
}

}  // namespace duvrel::standin
