#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "assets/local_scheme.h"
#include "bridge/page_names.h"
#include "bridge/page_scripts.h"
#include "net/url.h"
#include "shell/custom_scheme_url.h"
#include "shell/startup_assembly.h"
#include "shell/webview_bridge.h"

namespace duvrel::shell {
namespace {

using namespace std::chrono_literals;

std::string body_of(const net::Response& r) { return std::string(r.body.begin(), r.body.end()); }

TEST(CustomSchemeUrl, Rewrite) {
  struct Case {
    std::string url;
    std::string scheme;
    bool https;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"http://ipc.localhost/plugin%3Awindow", "ipc", false, "ipc://localhost/plugin%3Awindow"},
      {"http://duvrel.localhost/index.html?x=1#top", "duvrel", false,
       "duvrel://localhost/index.html?x=1#top"},
      {"http://duvrel.localhost", "duvrel", false, "duvrel://localhost"},
      {"http://duvrel.example.com:8080/a", "duvrel", false, "duvrel://example.com:8080/a"},
      {"https://ipc.localhost/x", "ipc", true, "ipc://localhost/x"},
      // Only the web view's own form, only that scheme, and only with the dot after it.
      {"https://ipc.localhost/x", "ipc", false, std::nullopt},
      {"http://ipc.localhost/x", "ipc", true, std::nullopt},
      {"http://ipcx.localhost/x", "ipc", false, std::nullopt},
      {"http://ipc/x", "ipc", false, std::nullopt},
      {"http://ipc", "ipc", false, std::nullopt},
      {"http://duvrel.localhost/", "ipc", false, std::nullopt},
      {"ipc://localhost/x", "ipc", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(rewrite_custom_scheme_url(c.url, c.scheme, c.https), c.expected);
  }
}

// One process's parts, shared by the tests (made like start-up makes them).
const StartupAssembly& process() {
  static const std::unique_ptr<const StartupAssembly> p = StartupAssembly::builtin();
  return *p;
}

WebViewIdentity identity_at(std::string url, bool https = false) {
  WebViewIdentity id;
  id.window_label = "main";
  id.webview_label = "main";
  id.start_address = ExternalUrl{*net::Url::parse(url)};
  id.use_https_scheme = https;
  return id;
}

net::Request post(std::string url, std::string origin, std::string key) {
  net::Request r;
  r.method = "POST";
  r.url = std::move(url);
  r.headers.append("Content-Type", "application/json");
  r.headers.append(std::string(bridge::kCallbackHeader), "11");
  r.headers.append(std::string(bridge::kErrorHeader), "12");
  r.headers.append(std::string(bridge::kInvokeKeyHeader), std::move(key));
  r.headers.append("Origin", std::move(origin));
  return r;
}

// Calls handle_request and waits for the answer, however it comes.
struct Outcome {
  RequestHandling handling;
  std::optional<net::Response> response;  // none within the wait
  bool answered_before_return = false;
  bool answered_on_caller_thread = false;
};

Outcome send(WebViewBridge& bridge, net::Request request, std::chrono::milliseconds wait = 5s) {
  auto answer = std::make_shared<std::promise<std::pair<net::Response, std::thread::id>>>();
  auto future = answer->get_future();
  Outcome out;
  out.handling = bridge.handle_request(std::move(request), [answer](net::Response r) {
    answer->set_value({std::move(r), std::this_thread::get_id()});
  });
  out.answered_before_return = future.wait_for(0s) == std::future_status::ready;
  if (future.wait_for(wait) == std::future_status::ready) {
    auto [response, thread] = future.get();
    out.response = std::move(response);
    out.answered_on_caller_thread = thread == std::this_thread::get_id();
  }
  return out;
}

TEST(WebViewBridge, EndpointAnswersBeforeReturningWithTheRefusal) {
  auto bridge = process().make_bridge(identity_at("https://app.example/home"));
  const Outcome o = send(*bridge, post("http://ipc.localhost/plugin%3Awindow%7Cstart_dragging",
                                       "https://app.example", process().invoke_key));
  EXPECT_EQ(o.handling, RequestHandling::answered);
  ASSERT_TRUE(o.answered_before_return);
  EXPECT_TRUE(o.answered_on_caller_thread);
  EXPECT_EQ(o.response->status, 200);
  EXPECT_EQ(o.response->headers.get(bridge::kReplyStatusHeader), "error");
  EXPECT_EQ(body_of(*o.response), "\"Command plugin:window|start_dragging not allowed by ACL\"");
  EXPECT_EQ(o.response->headers.get("Access-Control-Allow-Origin"), "*");
}

TEST(WebViewBridge, WrongInvokeKeyIsNeverAnswered) {
  auto bridge = process().make_bridge(identity_at("https://app.example/home"));
  const Outcome o =
      send(*bridge, post("http://ipc.localhost/x", "https://app.example", "wrong-key-0123456789"),
           200ms);
  EXPECT_EQ(o.handling, RequestHandling::no_answer);
  EXPECT_FALSE(o.response.has_value());
  EXPECT_EQ(bridge->handle_message(
                R"({"cmd":"x","callback":1,"error":2,"payload":{},"__DUVREL_INVOKE_KEY__":"nope"})",
                "https://app.example/home"),
            std::nullopt);
}

// Wrong-key requests are held, but never more than the bound: past it the oldest ends as a
// failure (never an answer), a top-document navigation ends them all, and a flood cannot push
// out a local-origin request that waits for a worker.
TEST(WebViewBridge, HeldWrongKeyRequestsAreBoundedOldestFirstAndReleasedOnNavigation) {
  auto bridge = process().make_bridge(identity_at("https://app.example/home"));
  std::mutex mutex;
  std::vector<std::pair<int, net::Response>> ended;
  auto responder_for = [&](int index) {
    return [&, index](net::Response r) {
      std::lock_guard lock(mutex);
      ended.emplace_back(index, std::move(r));
    };
  };
  auto local = std::make_shared<std::promise<net::Response>>();
  net::Request page;
  page.url = "http://duvrel.localhost/";
  ASSERT_EQ(
      bridge->handle_request(page, [local](net::Response r) { local->set_value(std::move(r)); }),
      RequestHandling::answered);

  constexpr int kExtra = 5;
  const int total = static_cast<int>(WebViewBridge::kMaxHeldRequests) + kExtra;
  for (int i = 0; i < total; ++i) {
    EXPECT_EQ(bridge->handle_request(
                  post("http://ipc.localhost/x", "https://app.example", "wrong-key-0123456789"),
                  responder_for(i)),
              RequestHandling::no_answer);
  }
  EXPECT_EQ(bridge->held_requests(), WebViewBridge::kMaxHeldRequests);
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(ended.size(), static_cast<size_t>(kExtra));
    for (int i = 0; i < kExtra; ++i) {
      EXPECT_EQ(ended[i].first, i);
      EXPECT_TRUE(ended[i].second.failed);
      EXPECT_TRUE(ended[i].second.body.empty());
    }
  }
  auto answered = local->get_future();
  ASSERT_EQ(answered.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(answered.get().status, 200);

  bridge->release_held_requests();
  EXPECT_EQ(bridge->held_requests(), 0u);
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(ended.size(), static_cast<size_t>(total));
    for (const auto& [index, response] : ended) EXPECT_TRUE(response.failed) << index;
  }

  // Held when the web view goes: dropped with it, not ended as failures by the bridge.
  ASSERT_EQ(bridge->handle_request(
                post("http://ipc.localhost/x", "https://app.example", "wrong-key-0123456789"),
                responder_for(total)),
            RequestHandling::no_answer);
  bridge->webview_gone();
  EXPECT_EQ(bridge->held_requests(), 0u);
  std::lock_guard lock(mutex);
  EXPECT_EQ(ended.size(), static_cast<size_t>(total));
}

TEST(WebViewBridge, GoneWebViewGets500AndNoMessageReplies) {
  auto bridge = process().make_bridge(identity_at("https://app.example/home"));
  const std::string message = std::string(R"({"cmd":"x","callback":1,"error":2,"payload":{},")") +
                              std::string(bridge::kInvokeKeyField) + "\":\"" +
                              process().invoke_key + "\"}";
  ASSERT_TRUE(bridge->handle_message(message, "https://app.example/home").has_value());

  bridge->webview_gone();
  EXPECT_FALSE(bridge->webview_alive());
  const Outcome o =
      send(*bridge, post("http://ipc.localhost/x", "https://app.example", process().invoke_key));
  ASSERT_TRUE(o.answered_before_return);
  EXPECT_EQ(o.response->status, 500);
  EXPECT_EQ(body_of(*o.response), "failed to acquire webview reference");
  EXPECT_EQ(o.response->headers.get("Access-Control-Allow-Origin"), "*");
  // Even a wrong key gets the 500: the web view is looked for first.
  EXPECT_EQ(
      send(*bridge, post("http://ipc.localhost/x", "https://app.example", "bad")).response->status,
      500);
  // Pre-flights and the local origin do not need the web view.
  net::Request options;
  options.method = "OPTIONS";
  options.url = "http://ipc.localhost/x";
  EXPECT_EQ(send(*bridge, options).response->status, 200);
  EXPECT_EQ(bridge->handle_message(message, "https://app.example/home"), std::nullopt);
}

TEST(WebViewBridge, LocalOriginAnswersLaterFromTheWorkerPoolWithTheRewrittenPath) {
  struct Case {
    std::string start;
    std::string url;
    std::string type;
    std::string allow_origin;
  };
  const Case cases[] = {
      // The path after the rewrite decides the type: /app.js is script even though the page is
      // HTML. Without the rewrite the path would read as empty and give text/html.
      {"https://app.example/home", "http://duvrel.localhost/app.js", "text/javascript",
       "https://app.example"},
      {"https://app.example/home", "http://duvrel.localhost/", "text/html", "https://app.example"},
      {"http://127.0.0.1:8123/page", "http://duvrel.localhost/site.css?x#y", "text/css",
       "http://127.0.0.1:8123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto bridge = process().make_bridge(identity_at(c.start));
    net::Request r;
    r.url = c.url;
    const Outcome o = send(*bridge, r);
    EXPECT_EQ(o.handling, RequestHandling::answered);
    ASSERT_TRUE(o.response.has_value());
    EXPECT_FALSE(o.answered_on_caller_thread);
    EXPECT_EQ(o.response->status, 200);
    EXPECT_EQ(o.response->headers.get("Content-Type"), c.type);
    EXPECT_EQ(o.response->headers.get("Access-Control-Allow-Origin"), c.allow_origin);
    EXPECT_NE(body_of(*o.response).find("<!doctype html>"), std::string::npos);
    EXPECT_EQ(bridge->window_origin(), c.allow_origin);
  }
}

TEST(WebViewBridge, HttpsSchemeSettingDecidesWhichAddressesAreOurs) {
  auto bridge = process().make_bridge(identity_at("https://app.example/home", true));
  EXPECT_EQ(
      send(*bridge, post("https://ipc.localhost/x", "https://app.example", process().invoke_key))
          .response->headers.get(bridge::kReplyStatusHeader),
      "error");
  net::Request local;
  local.url = "https://duvrel.localhost/index.html";
  EXPECT_EQ(send(*bridge, local).response->status, 200);
  // The http form is not this web view's: answered at once, never passed on.
  for (const char* url :
       {"http://ipc.localhost/x", "http://duvrel.localhost/", "https://example.com/"}) {
    net::Request other;
    other.url = url;
    const Outcome o = send(*bridge, other);
    ASSERT_TRUE(o.answered_before_return) << url;
    EXPECT_EQ(o.response->status, 404) << url;
  }
}

TEST(WebViewBridge, MessagesDispatchWithTheDocumentUrlAsOrigin) {
  auto bridge = process().make_bridge(identity_at("https://app.example/home"));
  auto message = [](std::string cmd) {
    return std::string(R"({"cmd":")") + cmd + R"(","callback":7,"error":8,"payload":{},")" +
           std::string(bridge::kInvokeKeyField) + "\":\"" + process().invoke_key + "\"}";
  };
  const std::string internals(bridge::kInternalsObject);
  EXPECT_EQ(
      bridge->handle_message(message("plugin:window|start_dragging"), "https://app.example/a"),
      "window." + internals +
          ".runCallback(8, \"Command plugin:window|start_dragging not allowed by ACL\")");
  // An application command: refused for the service, not found for the local origin.
  EXPECT_EQ(bridge->handle_message(message("greet"), "https://app.example/a"),
            "window." + internals + ".runCallback(8, \"Command greet not allowed by ACL\")");
  EXPECT_EQ(bridge->handle_message(message("greet"), "http://duvrel.localhost/"),
            "window." + internals + ".runCallback(8, \"Command greet not found\")");
  const auto malformed = bridge->handle_message("{not json", "https://app.example/a");
  ASSERT_TRUE(malformed.has_value());
  EXPECT_TRUE(malformed->starts_with("console.error(\"")) << *malformed;
}

TEST(WebViewBridge, PageScriptsForThisWebView) {
  WebViewIdentity id = identity_at("https://app.example/home");
  id.webview_label = "side";
  auto bridge = process().make_bridge(id);
  const auto scripts = bridge->page_scripts();
  ASSERT_EQ(scripts.size(), 8u);
  // The process's script, with this web view's scheme.
  std::string init = process().init_script;
  const std::string placeholder = "__TEMPLATE_protocol_scheme__";
  init.replace(init.find(placeholder), placeholder.size(), "\"http\"");
  EXPECT_EQ(scripts[2], init);
  EXPECT_EQ(scripts[3], bridge::make_metadata_script("main", "side"));
  EXPECT_EQ(bridge->context().webview_label, "side");
  EXPECT_EQ(WebViewIdentity::of(process().manifest.windows.front()).webview_label, "main");
}

}  // namespace
}  // namespace duvrel::shell
