// Browser tests: one headless Chromium (through the development host) per test suite, a fresh
// tab per test, and helpers to drive a tab the way a person would or to look inside it.
//
//   class MySuite : public duvrel::browsertest::BrowserSuite {};
//   TEST_F(MySuite, Something) {
//     server().serve_html("/a.html", "<p id=x>hi</p>");
//     ASSERT_OK(tab().navigate(server().url("127.0.0.1", "/a.html")));
//     EXPECT_EQ(*tab().evaluate("document.getElementById('x').textContent"), "hi");
//   }
//
// The suite's host uses a TestBridge (bridge()) unless a suite overrides make_suite_bridge().
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "devhost/host.h"
#include "loopback_server.h"
#include "test_bridge.h"

namespace duvrel::browsertest {

using devhost::Json;
using namespace std::chrono_literals;

// How long a test waits for the browser before it calls something a failure.
inline constexpr std::chrono::milliseconds kPatience = 20s;

// Launch options for a test host: headless, and real loopback servers allowed next to
// intercepted origins (which the browser counts as public).
devhost::HostOptions test_host_options();

class Tab {
 public:
  // A new tab (about:blank) with the host's scripts in place.
  static Result<std::unique_ptr<Tab>> open(devhost::Host& host);
  ~Tab();  // closes the tab
  Tab(const Tab&) = delete;
  Tab& operator=(const Tab&) = delete;

  const std::string& session() const { return session_; }
  const std::string& target_id() const { return target_id_; }

  // Navigates the top document and waits for its load event.
  Result<Unit> navigate(const std::string& url);

  // Evaluates in the top document, or in the first frame whose URL starts with `frame_url`,
  // awaiting a promise; the value as JSON (undefined reads as null). A thrown exception or a
  // rejected promise is an error carrying its description.
  Result<Json> evaluate(const std::string& expression,
                        std::optional<std::string_view> frame_url = std::nullopt);

  // Waits until a document whose URL starts with `url_prefix` runs in this tab.
  Result<devhost::FrameContext> wait_for_frame(std::string_view url_prefix);
  std::vector<devhost::FrameContext> frames() const { return host_.frames(session_); }

  // A left-button press and release at (x, y) in CSS pixels of the top document, reported with
  // the given click count (the browser does not count clicks itself).
  Result<Unit> click(double x, double y, int click_count = 1);

  // Console lines of every document in this tab so far, oldest first ("console.log: ...").
  std::vector<std::string> console_lines() const { return *console_; }
  // Waits until some console line contains `text`.
  bool wait_for_console(std::string_view text);

 private:
  Tab(devhost::Host& host, std::string target_id, std::string session);

  devhost::Host& host_;
  std::string target_id_;
  std::string session_;
  int observer_ = 0;
  std::shared_ptr<std::vector<std::string>> console_ = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::vector<Json>> lifecycle_ = std::make_shared<std::vector<Json>>();
};

// Polls `expression` in the tab's top document (or frame) until it is truthy. The last value.
Result<Json> wait_for_truthy(Tab& tab, const std::string& expression,
                             std::optional<std::string_view> frame_url = std::nullopt,
                             std::chrono::milliseconds timeout = kPatience);

class BrowserSuite : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  void SetUp() override;
  void TearDown() override;

  static devhost::Host& host() { return *state().host; }
  static TestBridge& bridge() { return *state().bridge; }
  static LoopbackServer& server() { return *state().server; }
  Tab& tab() { return *tab_; }

 private:
  struct State {
    std::unique_ptr<TestBridge> bridge;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<devhost::Host> host;
  };
  static State& state();

  std::unique_ptr<Tab> tab_;
};

}  // namespace duvrel::browsertest

// Fails the test with the error's text unless the Result holds a value.
#define ASSERT_OK(expr)                                                     \
  do {                                                                      \
    const auto& duvrel_result_ = (expr);                                    \
    ASSERT_TRUE(duvrel_result_.ok()) << #expr << ": " << duvrel_result_.error().message; \
  } while (false)
