// A suite started with a bridge of its own (the way suites plug in the core's bridge): the
// host's message entry does not depend on the bridge bringing page scripts.
#include <mutex>

#include "harness.h"

namespace duvrel::browsertest {
namespace {

// Plugs a minimal bridge into the browser suite and checks that messages and intercepted requests
// still reach it when it brings no page scripts. A message posted by the page arrives in
// handle_message, which records it and returns script that sets the page's title. The test waits
// for that title before it reads the record, so the message is sure to be there.
class ScriptlessBridge final : public shell::EngineBridge {
 public:
  std::vector<std::string> page_scripts() const override { return {}; }
  shell::RequestHandling handle_request(net::Request, net::Responder responder) override {
    net::Response r;
    r.status = 204;
    r.headers.append("Access-Control-Allow-Origin", "*");
    responder(std::move(r));
    return shell::RequestHandling::answered;
  }
  std::optional<std::string> handle_message(std::string_view text, std::string_view) override {
    std::lock_guard lock(mutex_);
    texts_.emplace_back(text);
    return "document.title = 'answered';";
  }
  std::vector<std::string> texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  // Mutable so that the const texts() can lock it while it copies the list.
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

class DevhostWithoutBridgeScripts : public BrowserSuite {
 public:
  static void SetUpTestSuite() {
    start_suite([](const LoopbackServer&) { return std::make_unique<ScriptlessBridge>(); });
  }
};

TEST_F(DevhostWithoutBridgeScripts, MessageEntryAndInterceptionStillWork) {
  server().serve_html("/page.html",
                      "<!doctype html><script>window.seen = typeof chrome.webview.postMessage +"
                      " ' ' + typeof window.__duvrelTestOrder;</script>");
  ASSERT_OK(tab().navigate(server().url("127.0.0.1", "/page.html")));
  EXPECT_EQ(*tab().evaluate("window.seen"), "function undefined");
  ASSERT_OK(tab().evaluate("chrome.webview.postMessage('hi')"));
  ASSERT_OK(wait_for_truthy(tab(), "document.title === 'answered'"));
  EXPECT_EQ(bridge_as<ScriptlessBridge>().texts(), std::vector<std::string>{"hi"});
  EXPECT_EQ(*tab().evaluate("fetch('http://duvrel.localhost/').then(r => r.status)"), 204);
}

}  // namespace
}  // namespace duvrel::browsertest
