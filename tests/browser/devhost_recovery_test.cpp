// duvrel-devhost when Chromium's processes end under the page, as the program's policy says:
// the page's renderers killed, the page comes back; the browser killed, a new one shows the page;
// a page that crashes on every load, the host gives up with one line and a non-zero status.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devhost_process.h"
#include "harness.h"

namespace duvrel::browsertest {
namespace {

using namespace std::chrono_literals;

const std::string kSite = std::string(DUVREL_SOURCE_DIR) + "/tests/chromium_runtime/recovery_site";
constexpr char kLoaded[] = "console.log: recovery: loaded\n";

std::vector<std::string> args(std::vector<std::string> more) {
  std::vector<std::string> all{"--headless", "--console", "--serve", kSite};
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  for (pid_t child; children >> child;) found.push_back(child);
  return found;
}

std::string cmdline_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The browser the host started: its one child.
pid_t browser_of(pid_t host) {
  const std::vector<pid_t> children = children_of(host);
  return children.size() == 1 ? children[0] : -1;
}

// Every renderer below `browser`: Chromium rewrites a child's command line as one string.
std::vector<pid_t> renderers_of(pid_t browser) {
  std::vector<pid_t> renderers;
  std::vector<pid_t> todo = children_of(browser);
  while (!todo.empty()) {
    const pid_t pid = todo.back();
    todo.pop_back();
    if (cmdline_of(pid).find("--type=renderer") != std::string::npos) renderers.push_back(pid);
    for (pid_t child : children_of(pid)) todo.push_back(child);
  }
  return renderers;
}

// The lines of the page's last load.
std::string last_load(const std::string& output) {
  const std::size_t at = output.rfind("console.log: recovery: scripts-first");
  return at == std::string::npos ? std::string() : output.substr(at);
}

void expect_page_back(const Devhost& host) {
  const std::string load = last_load(host.stdout_text);
  EXPECT_NE(load.find("recovery: scripts-first yes\n"), std::string::npos) << load;
  EXPECT_NE(load.find("recovery: invoke Command plugin:window|maximize not allowed by ACL\n"),
            std::string::npos)
      << load;
  EXPECT_NE(load.find("recovery: local 200 text/html"), std::string::npos) << load;
  EXPECT_EQ(host.stderr_text, "");
}

TEST(DevhostRecovery, KilledRenderersAreFollowedByTheReloadedPage) {
  Devhost host(args({}));
  ASSERT_GT(host.pid, 0);
  ASSERT_TRUE(host.read_until(kLoaded, 1, 60s)) << host.stdout_text << host.stderr_text;
  const pid_t browser = browser_of(host.pid);
  ASSERT_GT(browser, 0);
  const std::vector<pid_t> renderers = renderers_of(browser);
  ASSERT_FALSE(renderers.empty());
  for (pid_t renderer : renderers) ::kill(renderer, SIGKILL);

  ASSERT_TRUE(host.read_until(kLoaded, 2, 60s)) << host.stdout_text << host.stderr_text;
  // Killed from outside: signal 9.
  EXPECT_NE(host.stdout_text.find("duvrel-devhost: the page's renderer ended ("), std::string::npos)
      << host.stdout_text;
  EXPECT_NE(host.stdout_text.find(" Exit code: 9.); reloading\n"), std::string::npos)
      << host.stdout_text;
  EXPECT_EQ(browser_of(host.pid), browser);  // the same browser went on
  expect_page_back(host);
}

TEST(DevhostRecovery, AKilledBrowserIsStartedAgainWithThePage) {
  Devhost host(args({}));
  ASSERT_GT(host.pid, 0);
  ASSERT_TRUE(host.read_until(kLoaded, 1, 60s)) << host.stdout_text << host.stderr_text;
  const pid_t browser = browser_of(host.pid);
  ASSERT_GT(browser, 0);
  ::kill(browser, SIGKILL);

  ASSERT_TRUE(host.read_until(kLoaded, 2, 60s)) << host.stdout_text << host.stderr_text;
  EXPECT_NE(host.stdout_text.find("duvrel-devhost: the browser ended ("), std::string::npos)
      << host.stdout_text;
  EXPECT_NE(host.stdout_text.find(" Exit code: 9.); starting it again\n"), std::string::npos)
      << host.stdout_text;
  const pid_t again = browser_of(host.pid);
  EXPECT_GT(again, 0);
  EXPECT_NE(again, browser);
  // Its helpers were ended with it (a killed group takes a moment to go).
  for (int i = 0; i < 100 && ::kill(-browser, 0) == 0; ++i) ::usleep(50'000);
  EXPECT_NE(::kill(-browser, 0), 0) << "the old browser's processes are still there";
  expect_page_back(host);
}

TEST(DevhostRecovery, APageThatCrashesOnEveryLoadEndsTheHostWithOneLine) {
  Devhost host(args({"--crash-on", "recovery: loaded"}));
  ASSERT_GT(host.pid, 0);
  const int status = wait_exit(host.pid, 90s);
  host.pid = -1;
  host.read_to_end();
  EXPECT_EQ(status, 1);
  // The first load and the policy's three reloads, then no more.
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, kLoaded), 4) << host.stdout_text;
  EXPECT_EQ(Devhost::occurrences(host.stdout_text, "; reloading\n"), 3) << host.stdout_text;
  // One line, naming the last failure: Page.crash ends the renderer with signal 5.
  EXPECT_EQ(Devhost::occurrences(host.stderr_text, "\n"), 1) << host.stderr_text;
  EXPECT_EQ(host.stderr_text.rfind("duvrel-devhost: the page keeps failing, giving up: ", 0), 0u)
      << host.stderr_text;
  EXPECT_NE(host.stderr_text.find(" Exit code: 5.\n"), std::string::npos) << host.stderr_text;
}

}  // namespace
}  // namespace duvrel::browsertest
