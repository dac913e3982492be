// duvrel-devhost without a network, by the program's offline policy: the offline page instead of
// the engine's error page, probes on the policy's schedule, and the failed address again once the
// service answers (sooner when the document hears `online`).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "devhost_process.h"
#include "duvrel/build_config.h"
#include "harness.h"

namespace duvrel::browsertest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kOrigin = std::string("https://") + build::kServiceHost;
const std::string kSite = std::string(DUVREL_SOURCE_DIR) + "/tests/chromium_runtime/offline_site";
constexpr char kShown[] =
    "duvrel-devhost: offline: the offline page is shown (http://duvrel.localhost/)\n";
constexpr char kHomeOnline[] = "console.log: offline-site: home loaded online=true\n";

// A switch file of the test's own, removed at the end.
struct Switch {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("duvrel-offline-" + std::to_string(::getpid()));
  Switch() { on(); }
  ~Switch() { off(); }
  void on() { std::fclose(std::fopen(path.c_str(), "w")); }
  void off() { std::filesystem::remove(path); }
};

TEST(DevhostOffline, AnUnreachableServiceShowsTheOfflinePageAndProbesOnTheSchedule) {
  // A host that never resolves (.invalid), as the real service does on a machine without a
  // network; its origin is the service's here, since the host serves the address it was given.
  Devhost host({"--headless", "--console", "--timeout", "9", "https://duvrel-test.invalid/home"});
  ASSERT_GT(host.pid, 0);
  const int status = wait_exit(host.pid, 60s);
  host.pid = -1;
  host.read_to_end();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.stderr_text,
            "duvrel-devhost: https://duvrel-test.invalid/home cannot be reached "
            "(net::ERR_NAME_NOT_RESOLVED); the window shows the offline page until it answers\n");
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, kShown), 1) << host.stdout_text;
  // Probes at 2 s and 2 + 4 s; the third would be 8 s later, past the end.
  EXPECT_EQ(Devhost::occurrences(host.stdout_text,
                                 "offline: probe 1 of https://duvrel-test.invalid/home\n"),
            1)
      << host.stdout_text;
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, " failed\n"), 2) << host.stdout_text;
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, "offline: probe 3"), 0) << host.stdout_text;
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, "going back"), 0) << host.stdout_text;
}

TEST(DevhostOffline, TheServedOriginBackOnlineBringsThePageBackAtOnce) {
  Switch offline;
  Devhost host(
      {"--headless", "--console", "--serve", kSite, "--offline-switch", offline.path.string()});
  ASSERT_GT(host.pid, 0);
  ASSERT_TRUE(host.read_until("offline: probe 1 failed\n", 1, 60s))
      << host.stdout_text << host.stderr_text;
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, kShown), 1) << host.stdout_text;
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, "offline-site:"), 0) << host.stdout_text;
  EXPECT_NE(host.stderr_text.find("(net::ERR_INTERNET_DISCONNECTED); the window shows the "
                                  "offline page until it answers"),
            std::string::npos)
      << host.stderr_text;

  // Back: the offline document's `online` brings the next probe forward (due 4 s after the
  // first failed, otherwise).
  offline.off();
  const auto back = Clock::now();
  ASSERT_TRUE(host.read_until(kHomeOnline, 1, 20s)) << host.stdout_text << host.stderr_text;
  EXPECT_LT(Clock::now() - back, 3s) << host.stdout_text;
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, "going back\n"), 1) << host.stdout_text;
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, "offline: probe 2 reached the service\n"), 1)
      << host.stdout_text;
}

TEST(DevhostOffline, APageThatLosesTheNetworkComesBackToTheLinkThatFailed) {
  Switch offline;
  offline.off();
  Devhost host({"--headless", "--console", "--serve", kSite, "--offline-switch",
                offline.path.string(), kOrigin + "/home.html?follow"});
  ASSERT_GT(host.pid, 0);
  ASSERT_TRUE(host.read_until(kHomeOnline, 1, 60s)) << host.stdout_text << host.stderr_text;
  // The network goes: the page hears it, follows its link, and that navigation fails.
  offline.on();
  ASSERT_TRUE(host.read_until("offline-site: offline event online=false\n", 1, 10s))
      << host.stdout_text;
  ASSERT_TRUE(host.read_until(kShown, 1, 10s)) << host.stdout_text;
  EXPECT_NE(host.stdout_text.find("offline: " + kOrigin +
                                  "/notes.html?from=home cannot be reached; showing "
                                  "http://duvrel.localhost/\n"),
            std::string::npos)
      << host.stdout_text;
  ASSERT_TRUE(host.read_until("offline: probe 1 failed\n", 1, 10s)) << host.stdout_text;
  offline.off();
  // Back to that link, not to the start address.
  ASSERT_TRUE(host.read_until("offline-site: notes loaded ?from=home\n", 1, 20s))
      << host.stdout_text;
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, "offline-site: home loaded"), 1)
      << host.stdout_text;
}

}  // namespace
}  // namespace duvrel::browsertest
