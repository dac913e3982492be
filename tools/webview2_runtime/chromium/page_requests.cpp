// Requests: documents, the program's web-resource filters and the served folders.
#include "chromium_engine.h"
#include "devtools/base64.h"
#include "devtools/fetch.h"
#include "served_folders.h"
#include "webview2_runtime/objects/web_resource.h"

namespace duvrel::chromium_runtime {
namespace {

using shell::widen;
using standin::make_com;
using standin::record;

COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_of(const std::string& type) {
  static const std::pair<const char*, COREWEBVIEW2_WEB_RESOURCE_CONTEXT> kTypes[] = {
      {"Document", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT},
      {"Stylesheet", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET},
      {"Image", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE},
      {"Media", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA},
      {"Font", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT},
      {"Script", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT},
      {"XHR", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST},
      {"Fetch", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH},
      {"Preflight", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH},
      {"TextTrack", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_TEXT_TRACK},
      {"EventSource", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_EVENT_SOURCE},
      {"WebSocket", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_WEBSOCKET},
      {"Manifest", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MANIFEST},
      {"SignedExchange", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SIGNED_EXCHANGE},
      {"Ping", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_PING},
      {"CSPViolationReport", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_CSP_VIOLATION_REPORT},
  };
  for (const auto& [name, context] : kTypes) {
    if (type == name) return context;
  }
  return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER;
}

// A WebView2 filter's "*" is DevTools' "*"; DevTools also gives "?" and "\" a meaning.
std::string devtools_pattern(const std::wstring& filter) {
  std::string out;
  for (char c : shell::narrow(filter)) {
    if (c == '?' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

void ChromiumEngine::filters_changed(Webview& webview) {
  if (&webview == webview_.Get()) update_interception();
}

// Pauses every document (the program decides on navigations), every request a filter names and
// every request to a served origin. Filters' contexts are checked when a request pauses.
void ChromiumEngine::update_interception() {
  if (!devtools_ || !webview_) return;
  Json patterns = Json::array({{{"urlPattern", "*"}, {"resourceType", "Document"}}});
  for (const standin::ResourceFilter& filter : webview_->resource_filters()) {
    patterns.push_back({{"urlPattern", devtools_pattern(filter.uri)}});
  }
  for (const std::string& pattern : served_url_patterns()) {
    patterns.push_back({{"urlPattern", pattern}});
  }
  devtools_->send("", "Fetch.enable", {{"patterns", std::move(patterns)}});
}

void ChromiumEngine::on_request_paused(const Json& params) {
  const std::string id = string_member(params, "requestId");
  net::Request paused = devtools::paused_request(params);
  const std::string url =
      paused.url + string_member(object_member(params, "request"), "urlFragment");
  const std::string method = paused.method;
  const std::string type = string_member(params, "resourceType");
  if (!webview_ || closed_) {
    devtools_->send("", "Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
    return;
  }
  const std::string frame_id = string_member(params, "frameId");
  // A document for none of the web view's frames belongs to a window a page opened; the web view
  // opens none (the program heard of it through NewWindowRequested).
  if (type == "Document" && frame_id != page_target_ && frames_.count(frame_id) == 0) {
    record({{"event", "window_document_refused"}, {"url", url}});
    devtools_->send("", "Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
    return;
  }
  // A new top document: the program may cancel it. A redirect continues the same navigation.
  if (type == "Document" && frame_id == page_target_ &&
      member(params, "redirectedRequestId") == nullptr &&
      url != std::exchange(expected_document_, "")) {
    navigation_ = webview_->begin_navigation(widen(url), false);
    if (navigation_ == 0) {
      devtools_->send("", "Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
      return;
    }
  }
  const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = context_of(type);
  if (!webview_->filters_match(widen(url), context,
                               COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT)) {
    pass_on(id, url, method);
    return;
  }
  standin::HeaderList headers;
  for (const auto& [name, value] : paused.headers) headers.emplace_back(widen(name), widen(value));
  std::string body(paused.body.begin(), paused.body.end());
  auto resource = make_com<standin::WebResourceRequest>(widen(url), widen(method),
                                                        std::move(headers), std::move(body));
  auto args = make_com<standin::WebResourceRequestedArgs>(
      resource, context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT);
  webview_->raise_web_resource_requested(args.Get());
  auto finish = [this, id, url, method, args] {
    if (ICoreWebView2WebResourceResponse* response = args->response()) {
      const Json answer = standin::describe_response(response);
      const std::optional<std::int64_t> status = integer_member(answer, "status");
      fulfill(id, status.value_or(500), string_member(answer, "reason"),
              array_member(answer, "headers"), string_member(answer, "body_base64"));
    } else {
      // No response: the request goes on as if nothing had looked at it.
      pass_on(id, url, method);
    }
  };
  const auto& deferral = args->deferral();
  if (deferral->taken && !deferral->completed) {
    // A request the program never completes stays paused: the page waits, nothing answers.
    deferral->on_complete = finish;
  } else {
    finish();
  }
}

void ChromiumEngine::pass_on(const std::string& request_id, const std::string& url,
                             const std::string& method) {
  if (is_served(url)) {
    // The companion answers it from the folder, on the Linux side.
    devtools_->to_relay(
        {{"relay", "serve"}, {"requestId", request_id}, {"url", url}, {"method", method}});
    return;
  }
  devtools_->send("", "Fetch.continueRequest", {{"requestId", request_id}});
}

void ChromiumEngine::fulfill(const std::string& request_id, std::int64_t status,
                             const std::string& reason, const Json& headers,
                             const std::string& body_base64) {
  net::Response response;
  // A status no response can have is refused as the browser would refuse it.
  if (status >= 0 && status <= 0xFFFF) response.status = static_cast<std::uint16_t>(status);
  for (const Json& pair : headers) {
    if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
      response.headers.append(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  if (auto bytes = devtools::base64_decode(body_base64)) response.body = std::move(*bytes);
  Json params = devtools::fulfil_params(request_id, response, reason);
  if (status < 0 || status > 0xFFFF) params["responseCode"] = status;
  devtools_->send("", "Fetch.fulfillRequest", std::move(params),
                  [request_id, this](const Json&, const std::string& error) {
                    // A response the browser refuses (a status it does not take) fails the request
                    // rather than leaving the page waiting.
                    if (!error.empty()) {
                      devtools_->send("", "Fetch.failRequest",
                                      {{"requestId", request_id}, {"errorReason", "Failed"}});
                    }
                  });
}

}  // namespace duvrel::chromium_runtime
