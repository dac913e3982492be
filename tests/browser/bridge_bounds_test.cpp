// What one call can cost the host, and that every call settles, with the program's own bridge in
// real Chromium: messages over the bound are refused before they are read, on both transports;
// one under it costs at most three times its size while it is refused; refusals repeat at most
// 1 KiB of a command key; calls whose message holds lone surrogates, cannot be encoded, or come
// from a document that replaced a kept window's initial one, all settle.
//
// The memory figures are the host's (this process's) peak resident size while one call is
// handled, above its size just before; Chromium's own processes are not counted.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bridge/message_limits.h"
#include "bridge/page_names.h"
#include "real_bridge_suite.h"

namespace duvrel::browsertest {
namespace {

const std::string kInternals = "window[" + Json(std::string(bridge::kInternalsObject)).dump() + "]";
constexpr char kDrag[] = "plugin:window|start_dragging";
constexpr double kMiB = 1024.0 * 1024.0;

std::string q(std::string_view s) { return Json(std::string(s)).dump(); }
std::string acl(std::string_view cmd) {
  return "Command " + std::string(cmd) + " not allowed by ACL";
}

// The program's bridge without the recording layer, whose copies of every message would be
// counted as the host's.
class PlainBridge final : public shell::EngineBridge {
 public:
  explicit PlainBridge(const std::string& start_address)
      : process_(shell::StartupAssembly::builtin()) {
    shell::WebViewIdentity identity =
        shell::WebViewIdentity::of(process_->manifest.windows.front());
    identity.start_address = shell::ExternalUrl{*net::Url::parse(start_address)};
    bridge_ = process_->make_bridge(std::move(identity));
  }
  std::vector<std::string> page_scripts() const override { return bridge_->page_scripts(); }
  shell::RequestHandling handle_request(net::Request request, net::Responder responder) override {
    return bridge_->handle_request(std::move(request), std::move(responder));
  }
  std::size_t body_limit(std::string_view url) const override { return bridge_->body_limit(url); }
  std::optional<std::string> handle_message(std::string_view text,
                                            std::string_view document_url) override {
    return bridge_->handle_message(text, document_url);
  }
  void release_held_requests() override { bridge_->release_held_requests(); }

 private:
  std::unique_ptr<const shell::StartupAssembly> process_;
  std::unique_ptr<shell::WebViewBridge> bridge_;
};

long status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  }
  return -1;
}

struct Cost {
  double seconds = 0;
  double extra_mib = 0;  // peak resident size while it ran, above the size before
};

// Runs `work` with the peak resident size reset to the current size first.
template <class Work>
Cost measure(Work&& work) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = status_kib("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return Cost{took.count(), static_cast<double>(status_kib("VmHWM:") - before) / 1024.0};
}

class BridgeBounds : public BrowserSuite {
 public:
  static void SetUpTestSuite() {
    start_suite([](const LoopbackServer& server) {
      return std::make_unique<PlainBridge>(server.url("127.0.0.1", "/home"));
    });
  }

 protected:
  void SetUp() override {
    BrowserSuite::SetUp();
    server().serve_html("/home", "<!doctype html><title>service</title><p>service</p>");
    ASSERT_OK(tab().navigate(server().url("127.0.0.1", "/home")));
  }

  // Every later call of this document goes over the message channel.
  void use_channel() {
    host().fail_next_ipc_requests(1);
    ASSERT_OK(invoke(q(kDrag), "{}"));
  }

  // invoke() in the page, its arguments as JavaScript expressions; what it settled with.
  Result<Json> invoke(const std::string& cmd, const std::string& payload,
                      std::optional<std::string_view> frame = std::nullopt) {
    return tab().evaluate(kInternals + ".invoke(" + cmd + ", " + payload +
                              ").then(v => ({resolved: v}), e => ({rejected: String(e)}))",
                          frame);
  }
  static Json rejected(std::string text) { return Json{{"rejected", std::move(text)}}; }
  // What a call settled with, or the reason it could not be read.
  static Json outcome(const Result<Json>& settled) {
    return settled ? *settled : Json{{"unsettled", settled.error().message}};
  }

  // A refused call with a payload of `mib` MiB made in the page, its cost noted.
  Json large_call(const char* transport, double mib) {
    const std::string payload = "'x'.repeat(" + std::to_string(static_cast<long>(mib * kMiB)) + ")";
    // The text is built before the measured call, so only the call's cost is counted.
    EXPECT_TRUE(tab().evaluate("window.__big = " + payload + "; 0"));
    Result<Json> settled = Json();
    const Cost cost = measure([&] { settled = invoke(q(kDrag), "window.__big"); });
    std::printf("[ cost     ] %s, %.0f MiB: %.2f s, host peak +%.1f MiB\n", transport, mib,
                cost.seconds, cost.extra_mib);
    EXPECT_TRUE(tab().evaluate("delete window.__big; 0"));
    if (mib * kMiB < bridge::kMaxMessageBytes) {
      // The bound is three times what reaches the host, plus 1 MiB. A channel message reaches it
      // once; the browser hands a request body over twice, as text and as base64.
      const double delivered = std::string_view(transport) == "channel" ? mib : mib + mib * 4 / 3;
      EXPECT_LE(cost.extra_mib, 3 * delivered + 1) << transport;
    }
    return outcome(settled);
  }
};

TEST_F(BridgeBounds, MessagesOverTheBoundAreRefusedUnreadOnBothTransports) {
  EXPECT_EQ(large_call("endpoint", 20), rejected(bridge::message_too_large_text()));
  use_channel();
  EXPECT_EQ(large_call("channel", 20), rejected(bridge::message_too_large_text()));
}

TEST_F(BridgeBounds, AMessageUnderTheBoundIsRefusedByThePermissionSetWithinItsMemoryBound) {
  EXPECT_EQ(large_call("endpoint", 15), rejected(acl(kDrag)));
  use_channel();
  EXPECT_EQ(large_call("channel", 15), rejected(acl(kDrag)));
}

TEST_F(BridgeBounds, ARefusalRepeatsAtMostOneKibOfTheCommandKey) {
  const std::string long_key = "plugin:window|" + std::string(10 * 1024, 'k');
  const std::string shown = long_key.substr(0, bridge::kMaxShownKeyBytes) + "\u2026";
  const std::string exact = "plugin:window|" + std::string(bridge::kMaxShownKeyBytes - 14, 'k');
  for (const char* transport : {"endpoint", "channel"}) {
    SCOPED_TRACE(transport);
    if (std::string_view(transport) == "channel") use_channel();
    EXPECT_EQ(outcome(invoke(q(long_key), "{}")), rejected(acl(shown)));
    EXPECT_EQ(outcome(invoke(q(exact), "{}")), rejected(acl(exact)));
  }
}

// A lone surrogate in the command or the payload is read as U+FFFD, as the DevTools layer reads
// one, and the call is answered.
TEST_F(BridgeBounds, LoneSurrogatesInCommandAndPayloadAreRepairedAndTheCallSettles) {
  for (const char* transport : {"endpoint", "channel"}) {
    SCOPED_TRACE(transport);
    if (std::string_view(transport) == "channel") use_channel();
    EXPECT_EQ(outcome(invoke("'plugin:window|a\\ud800b'", "{}")),
              rejected(acl("plugin:window|a\uFFFDb")));
    EXPECT_EQ(outcome(invoke(q(kDrag), "{text: 'a\\udc00', more: ['\\ud83d']}")),
              rejected(acl(kDrag)));
  }
}

TEST_F(BridgeBounds, APayloadThatCannotBeEncodedRejectsWithAClearError) {
  for (const char* transport : {"endpoint", "channel"}) {
    SCOPED_TRACE(transport);
    if (std::string_view(transport) == "channel") use_channel();
    for (const char* payload :
         {"() => 1", "{n: 1n}", "(() => { const a = {}; a.a = a; return a; })()"}) {
      SCOPED_TRACE(payload);
      const Json settled = outcome(invoke(q(kDrag), payload));
      ASSERT_TRUE(settled.contains("rejected")) << settled;
      EXPECT_TRUE(settled["rejected"].get<std::string>().starts_with(
          "Error: bridge: the call's payload cannot be sent"))
          << settled;
    }
  }
}

// A frame kept from its initial about:blank document whose window then gets a document from a
// javascript: URL: the new document has the bridge, and its calls are answered.
TEST_F(BridgeBounds, ACallFromAJavascriptUrlDocumentInAKeptFrameWindowSettles) {
  ASSERT_OK(tab().evaluate(
      "new Promise(done => { const f = document.createElement('iframe'); document.body.append(f);"
      " f.contentWindow.location = \"javascript:'<title>js</title><p>made by a javascript: URL'\";"
      " f.onload = () => done(0); })"));
  ASSERT_OK(wait_for_truthy(tab(), "window.frames[0].document.title === 'js'"));
  const Json settled =
      *tab().evaluate("window.frames[0][" + q(bridge::kInternalsObject) + "].invoke(" + q(kDrag) +
                      ").then(v => ({resolved: v}), e => ({rejected: String(e)}))");
  EXPECT_EQ(settled, rejected(acl(kDrag)));
}

}  // namespace
}  // namespace duvrel::browsertest
