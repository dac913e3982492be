// The duvrel-devhost program as a person or a script runs it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "harness.h"

extern char** environ;

namespace duvrel::browsertest {
namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;  // its standard output
};

Child spawn_devhost(const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  std::vector<std::string> all{DUVREL_DEVHOST_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  Child child;
  if (::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    child.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  child.out = pipe_fds[0];
  return child;
}

// Reads the child's output until `until` appears (or, when empty, until end of file).
std::string read_output(int fd, std::string_view until, std::chrono::milliseconds timeout) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (!until.empty() && text.find(until) != std::string::npos) return text;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return text;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

class DevhostCli : public ::testing::Test {
 protected:
  LoopbackServer server;
};

TEST_F(DevhostCli, PrintsTheConsoleAndEndsAtTheTimeout) {
  server.serve_html("/page.html",
                    "<!doctype html><script>console.log('hello from page', 42);"
                    "console.warn({});</script>");
  const auto started = std::chrono::steady_clock::now();
  Child child = spawn_devhost(
      {"--headless", "--console", "--timeout", "2", server.url("127.0.0.1", "/page.html")});
  ASSERT_GT(child.pid, 0);
  const std::string output = read_output(child.out, "", 60s);
  ::close(child.out);
  EXPECT_EQ(wait_exit(child.pid, 10s), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(output, "console.log: hello from page 42\nconsole.warn: Object\n");
}

TEST_F(DevhostCli, EndsCleanlyOnSigterm) {
  server.serve_html("/page.html", "<!doctype html><script>console.log('up')</script>");
  Child child = spawn_devhost({"--headless", "--console", server.url("127.0.0.1", "/page.html")});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(read_output(child.out, "\n", 60s), "console.log: up\n");
  ::kill(child.pid, SIGTERM);
  EXPECT_EQ(wait_exit(child.pid, 15s), 0);
  ::close(child.out);
}

TEST_F(DevhostCli, RejectsBadUsageWithoutStartingTheBrowser) {
  const std::vector<std::vector<std::string>> cases = {
      {"--timeout"},       {"--timeout", "soon"}, {"--timeout", "-1"},
      {"--timeout", "2x"}, {"--window"},          {"http://a.test/", "http://b.test/"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    Child child = spawn_devhost(args);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(wait_exit(child.pid, 5s), 2);
    EXPECT_EQ(read_output(child.out, "", 1s), "");
    ::close(child.out);
  }
}

}  // namespace
}  // namespace duvrel::browsertest
