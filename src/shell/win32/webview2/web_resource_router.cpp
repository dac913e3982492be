#include "shell/win32/webview2/web_resource_router.h"

#include <string>
#include <string_view>
#include <utility>

#include "assets/local_scheme.h"
#include "bridge/page_names.h"
#include "shell/win32/system_library.h"
#include "shell/win32/text.h"
#include "shell/win32/webview2/engine_request.h"
#include "shell/win32/webview2/errors.h"

namespace duvrel::shell::webview2 {
namespace {

// The application's schemes, reached as http://<name>.localhost: the bridge endpoint and the
// local origin.
constexpr std::string_view kCustomSchemes[] = {bridge::kEndpointScheme, assets::kLocalScheme};

}  // namespace

Result<std::unique_ptr<WebResourceRouter>> WebResourceRouter::create(
    ComPtr<ICoreWebView2Environment> environment, std::shared_ptr<EngineBridge> bridge,
    std::function<bool(std::function<void()>)> post_to_main) {
  std::unique_ptr<WebResourceRouter> router(
      new WebResourceRouter(std::move(environment), std::move(bridge), std::move(post_to_main)));
  if (const HRESULT hr = router->environment_->CreateWebResourceResponse(
          nullptr, 500, reason_phrase(500).c_str(), L"", &router->failure_response_);
      FAILED(hr) || !router->failure_response_) {
    return webview2_error(FAILED(hr) ? hr : E_POINTER, "CreateWebResourceResponse");
  }
  return router;
}

WebResourceRouter::WebResourceRouter(ComPtr<ICoreWebView2Environment> environment,
                                     std::shared_ptr<EngineBridge> bridge,
                                     std::function<bool(std::function<void()>)> post_to_main)
    : environment_(std::move(environment)),
      bridge_(std::move(bridge)),
      post_to_main_(std::move(post_to_main)) {}

void WebResourceRouter::stop() {
  stopped_ = true;
  pending_.clear();
}

Result<Unit> WebResourceRouter::attach(const ComPtr<ICoreWebView2>& webview, bool use_https_scheme,
                                       EventTokens& events) {
  const std::string prefix = use_https_scheme ? "https://" : "http://";
  ComPtr<ICoreWebView2_22> webview22;
  const bool with_source_kinds = SUCCEEDED(webview.As(&webview22));
  for (std::string_view scheme : kCustomSchemes) {
    const std::wstring filter = widen(prefix + std::string(scheme) + ".*");
    const HRESULT hr = with_source_kinds
                           ? webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                                 filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                                 COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)
                           : webview->AddWebResourceRequestedFilter(
                                 filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    if (FAILED(hr)) return webview2_error(hr, "AddWebResourceRequestedFilter");
  }
  auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        return on_requested(args);
      });
  return events.add_event(webview, &ICoreWebView2::add_WebResourceRequested,
                          &ICoreWebView2::remove_WebResourceRequested, handler,
                          "add_WebResourceRequested");
}

HRESULT WebResourceRouter::on_requested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  if (args == nullptr) return S_OK;
  // Every path below leaves a response in place or the request held on its deferral: a request
  // let go without either would continue to the network, invoke-key header and all.
  ComPtr<ICoreWebView2WebResourceRequest> source;
  if (!bridge_ || stopped_ || FAILED(args->get_Request(&source)) || !source) {
    put_failure(args);
    return S_OK;
  }
  const std::uint64_t id = next_request_++;
  pending_[id] = PendingRequest{ComPtr<ICoreWebView2WebResourceRequestedEventArgs>(args), nullptr};

  // The answer may come now (the endpoint) or later from a worker thread (the local origin);
  // later ones travel back to this thread and find the router only while it exists.
  const WeakGuard<WebResourceRouter>::Weak weak = guard_.weak();
  auto post = post_to_main_;
  const DWORD ui_thread = GetCurrentThreadId();
  net::Responder responder = [weak, post, id, ui_thread](net::Response response) {
    if (GetCurrentThreadId() == ui_thread) {
      if (WebResourceRouter* router = weak.get()) {
        if (router->handling_ == id) {
          router->immediate_ = std::move(response);
          return;
        }
        router->answer(id, std::move(response));
      }
      return;
    }
    if (!post) return;
    post([weak, id, response = std::move(response)]() mutable {
      if (WebResourceRouter* router = weak.get()) router->answer(id, std::move(response));
    });
  };

  handling_ = id;
  immediate_.reset();
  bridge_->handle_request(read_request(source.Get()), std::move(responder));
  handling_.reset();
  if (immediate_) {
    net::Response response = std::move(*immediate_);
    immediate_.reset();
    answer(id, std::move(response));
    return S_OK;
  }
  // Answered later (the local origin), or held (a wrong invoke key, until the bridge ends it as
  // failed or the web view ends): either way the request waits on its deferral.
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(&deferral)) || !deferral) {
    // It cannot wait: it fails now, and a later answer finds nothing to answer.
    pending_.erase(id);
    put_failure(args);
    return S_OK;
  }
  if (auto found = pending_.find(id); found != pending_.end()) found->second.deferral = deferral;
  return S_OK;
}

bool WebResourceRouter::put_failure(ICoreWebView2WebResourceRequestedEventArgs* args) {
  return failure_response_ && SUCCEEDED(args->put_Response(failure_response_.Get()));
}

void WebResourceRouter::answer(std::uint64_t id, net::Response response) {
  auto found = pending_.find(id);
  if (found == pending_.end()) return;  // answered already, or the web view has ended
  PendingRequest request = std::move(found->second);
  pending_.erase(found);
  if (stopped_ || !environment_) return;
  ComPtr<ICoreWebView2WebResourceResponse> engine_response;
  if (!response.failed) {
    const CreateMemStreamFn create_stream = create_mem_stream_function();
    ComPtr<IStream> stream;
    if (create_stream != nullptr) {
      stream = adopt(create_stream(response.body.empty() ? nullptr : response.body.data(),
                                   static_cast<UINT>(response.body.size())));
    }
    if (stream || response.body.empty()) {
      if (FAILED(environment_->CreateWebResourceResponse(
              stream.Get(), response.status, reason_phrase(response.status).c_str(),
              header_text(response.headers).c_str(), &engine_response))) {
        engine_response.Reset();
      }
    }
  }
  const bool put = engine_response && SUCCEEDED(request.args->put_Response(engine_response.Get()));
  if (!put && !put_failure(request.args.Get())) {
    // Completing without a response would send the request to the network: it stays held
    // until the web view ends instead.
    pending_.emplace(id, std::move(request));
    return;
  }
  if (request.deferral) request.deferral->Complete();
}

}  // namespace duvrel::shell::webview2
