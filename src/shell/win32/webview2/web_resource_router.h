// The web view's requests for the application's schemes: the filters that route them here, and
// their answers from the bridge, now or later, on the main thread. An intercepted request always
// leaves with a response or stays held: let go without one, it would continue to the network
// (the endpoint's carry the invoke key).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "common/result.h"
#include "net/http.h"
#include "shell/engine_bridge.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/event_tokens.h"
#include "shell/win32/webview2/weak_guard.h"

namespace duvrel::shell::webview2 {

class WebResourceRouter {
 public:
  // `post_to_main` runs work on the main thread later (false: it cannot). Makes the failure
  // response at once; an error when the environment cannot make it.
  static Result<std::unique_ptr<WebResourceRouter>> create(
      ComPtr<ICoreWebView2Environment> environment, std::shared_ptr<EngineBridge> bridge,
      std::function<bool(std::function<void()>)> post_to_main);

  WebResourceRouter(const WebResourceRouter&) = delete;
  WebResourceRouter& operator=(const WebResourceRouter&) = delete;
  ~WebResourceRouter() = default;

  // Routes the web view's requests for the application's schemes here; the handler is added to
  // `events`, which takes it off again.
  Result<Unit> attach(const ComPtr<ICoreWebView2>& webview, bool use_https_scheme,
                      EventTokens& events);

  // The web view has ended: requests still waiting are dropped unanswered, later ones failed.
  void stop();

 private:
  WebResourceRouter(ComPtr<ICoreWebView2Environment> environment,
                    std::shared_ptr<EngineBridge> bridge,
                    std::function<bool(std::function<void()>)> post_to_main);

  HRESULT on_requested(ICoreWebView2WebResourceRequestedEventArgs* args);
  void answer(std::uint64_t id, net::Response response);
  // Puts the failure response on a request; false if even that fails.
  bool put_failure(ICoreWebView2WebResourceRequestedEventArgs* args);

  struct PendingRequest {
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args;
    ComPtr<ICoreWebView2Deferral> deferral;
  };

  ComPtr<ICoreWebView2Environment> environment_;
  std::shared_ptr<EngineBridge> bridge_;
  std::function<bool(std::function<void()>)> post_to_main_;
  // Answers coming back from other threads find the router through this, on the main thread.
  WeakGuard<WebResourceRouter> guard_{this};
  // Put on every request whose own response cannot be made or put. No cross-origin header, so a
  // page's fetch fails as on a network error.
  ComPtr<ICoreWebView2WebResourceResponse> failure_response_;
  std::map<std::uint64_t, PendingRequest> pending_;
  std::uint64_t next_request_ = 1;
  // The request being handed to the bridge right now, and an answer it gave before returning.
  std::optional<std::uint64_t> handling_;
  std::optional<net::Response> immediate_;
  bool stopped_ = false;
};

}  // namespace duvrel::shell::webview2
