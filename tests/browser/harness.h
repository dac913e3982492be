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
// The suite's host uses a TestBridge (bridge()). A suite that needs another bridge (the core's
// real one, say) starts its browser itself:
//
//   class RealBridgeSuite : public duvrel::browsertest::BrowserSuite {
//    public:
//     static void SetUpTestSuite() {
//       start_suite([](const LoopbackServer& server) {
//         return std::make_unique<MyBridge>(server.url("127.0.0.1", "/home"));
//       });
//     }
//   };
//   ... bridge_as<MyBridge>() reaches it in the tests.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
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

using devtools::Json;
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
  // Starts the suite's browser with a TestBridge.
  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  // Makes the suite's bridge once its loopback server listens (a bridge may need the server's
  // address, as its start address for instance).
  using BridgeFactory =
      std::function<std::unique_ptr<shell::EngineBridge>(const LoopbackServer& server)>;
  // Starts the suite's loopback server, bridge and browser. For suites' own SetUpTestSuite; a
  // failure to start fails every test of the suite.
  static void start_suite(const BridgeFactory& make_bridge,
                          devhost::HostOptions options = test_host_options());

  void SetUp() override;
  void TearDown() override;

  static devhost::Host& host() { return *state().host; }
  static LoopbackServer& server() { return *state().server; }
  // The suite's bridge as the type it was started with.
  template <class B>
  static B& bridge_as() {
    B* bridge = dynamic_cast<B*>(state().bridge.get());
    if (bridge == nullptr) std::abort();  // the suite was started with another bridge
    return *bridge;
  }
  static TestBridge& bridge() { return bridge_as<TestBridge>(); }
  Tab& tab() { return *tab_; }

 private:
  struct State {
    std::unique_ptr<shell::EngineBridge> bridge;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<devhost::Host> host;
    std::string start_error;
  };
  static State& state();

  std::unique_ptr<Tab> tab_;
};

// A child process's exit status (128 + signal when a signal ended it), or -1 when it did not end
// within `timeout` (it is killed then).
int wait_exit(pid_t pid, std::chrono::milliseconds timeout);

}  // namespace duvrel::browsertest

// Fails the test with the error's text unless the Result holds a value.
#define ASSERT_OK(expr)                                                                  \
  do {                                                                                   \
    const auto& duvrel_result_ = (expr);                                                 \
    ASSERT_TRUE(duvrel_result_.ok()) << #expr << ": " << duvrel_result_.error().message; \
  } while (false)
