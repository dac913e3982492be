// The development host's own lifetime: it cleans up after itself and survives the browser going
// away and answers arriving after it is gone. Each test starts a browser of its own.
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "harness.h"

namespace duvrel::browsertest {
namespace {

// Helpers killed with the browser may stay zombies for a moment, until init reaps them.
bool process_group_gone(pid_t group) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (::kill(-group, 0) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::system(("ps -o pid,pgid,stat,cmd -g " + std::to_string(group)).c_str());
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
  return errno == ESRCH;
}

TEST(DevhostLifetime, EndingTheHostEndsTheBrowserAndDropsLaterAnswers) {
  TestBridge bridge;
  LoopbackServer server;
  server.serve_html("/page.html",
                    "<!doctype html><script>fetch('http://ipc.localhost/late');"
                    "fetch('http://ipc.localhost/hold');</script>");
  pid_t browser = 0;
  std::filesystem::path profile;
  {
    auto host = devhost::Host::start(bridge, test_host_options());
    ASSERT_OK(host);
    browser = (*host)->browser_pid();
    profile = (*host)->profile_dir();
    EXPECT_TRUE(std::filesystem::is_directory(profile));
    ASSERT_OK((*host)->call("", "Target.createTarget",
                            Json{{"url", server.url("127.0.0.1", "/page.html")}}));
    // Both requests wait in the bridge (one held for good) while the host goes away.
    ASSERT_TRUE((*host)->run_until([&] { return bridge.requests().size() >= 2; }, kPatience));
    const auto ending = std::chrono::steady_clock::now();
    host->reset();
    EXPECT_LT(std::chrono::steady_clock::now() - ending, 5s);
  }
  EXPECT_TRUE(process_group_gone(browser));
  EXPECT_FALSE(std::filesystem::exists(profile));
  // The answer now arrives from another thread with no host to take it.
  EXPECT_TRUE(bridge.answer_late());
}

TEST(DevhostLifetime, BrowserDeathEndsTheLoopCleanly) {
  TestBridge bridge;
  auto host = devhost::Host::start(bridge, test_host_options());
  ASSERT_OK(host);
  const std::filesystem::path profile = (*host)->profile_dir();
  ASSERT_EQ(::kill((*host)->browser_pid(), SIGKILL), 0);
  EXPECT_TRUE((*host)->run_until([&] { return !(*host)->browser_running(); }, kPatience));
  EXPECT_FALSE((*host)->pump(10ms));
  const auto asked = std::chrono::steady_clock::now();
  auto version = (*host)->call("", "Browser.getVersion");
  ASSERT_FALSE(version.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);  // no waiting for a dead browser
  host->reset();
  EXPECT_FALSE(std::filesystem::exists(profile));
}

}  // namespace
}  // namespace duvrel::browsertest
