// duvrel-relay (tools/relay): the companion the Windows test runtime starts. The tests play the
// Windows side: they listen on loopback, start the real program with a token and speak the relay
// protocol to it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devtools/base64.h"
#include "harness.h"
#include "relay/relay.h"
#include "relay/served_folders.h"
#include "relay_peer.h"

extern char** environ;

namespace duvrel::browsertest {
namespace {

namespace fs = std::filesystem;

// 64 characters, the longest token there may be.
const std::string kToken = "Relay0Token1For2The3Tests4abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL";

struct Companion {
  pid_t pid = -1;
  int err = -1;  // its standard error
};

// Starts the program with `args` and, when given, the token in its environment (never inherited
// from ours), and the `extra` entries ("NAME=value").
Companion start_companion(const std::vector<std::string>& args,
                          const std::optional<std::string>& token,
                          const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env;
  const std::string prefix = std::string(relay::kRelayTokenVariable) + "=";
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  }
  if (token) env.push_back(prefix + *token);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> all{DUVREL_RELAY_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  Companion companion;
  if (::posix_spawn(&companion.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    companion.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  companion.err = pipe_fds[0];
  return companion;
}

std::string read_to_end(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

// Whether the browser's whole process group is gone (killed helpers may linger a moment).
bool browser_gone(pid_t browser) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (::kill(-browser, 0) == 0 || ::kill(browser, 0) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A NUL-separated /proc file of a process.
std::vector<std::string> proc_strings(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  return parts;
}

fs::path profile_of(pid_t browser) {
  const std::string flag = "--user-data-dir=";
  for (const std::string& arg : proc_strings(browser, "cmdline")) {
    if (arg.rfind(flag, 0) == 0) return arg.substr(flag.size());
  }
  return {};
}

// A companion connected to `listener` that has sent its token and its ready message.
struct Relayed {
  Companion companion;
  std::unique_ptr<Wire> wire;
  pid_t browser = -1;
  fs::path profile;
};

void start_relay(Listener& listener, Relayed& relayed, const std::vector<std::string>& extra = {}) {
  relayed.companion = start_companion({"--relay-connect", listener.address()}, kToken, extra);
  ASSERT_GT(relayed.companion.pid, 0);
  const int fd = listener.accept(kPatience);
  ASSERT_GE(fd, 0) << "the companion did not connect";
  relayed.wire = std::make_unique<Wire>(fd);
  EXPECT_EQ(relayed.wire->receive(), kToken);
  const std::optional<std::string> ready = relayed.wire->receive(60s);
  ASSERT_TRUE(ready.has_value());
  const Json parsed = Json::parse(*ready, nullptr, false);
  ASSERT_EQ(parsed.value("relay", ""), "ready") << *ready;
  ASSERT_EQ(parsed.size(), 2u) << *ready;
  relayed.browser = parsed.value("browserPid", -1);
  ASSERT_GT(relayed.browser, 0) << *ready;
  ASSERT_EQ(::kill(relayed.browser, 0), 0) << "the browser is not running";
  relayed.profile = profile_of(relayed.browser);
  ASSERT_TRUE(fs::is_directory(relayed.profile)) << relayed.profile;
}

TEST(RelayCompanion, PassesMessagesBothWaysAndEndsWithTheSocket) {
  Listener listener;
  Relayed relayed;
  ASSERT_NO_FATAL_FAILURE(start_relay(listener, relayed));
  Wire& wire = *relayed.wire;

  // The token stays with the companion.
  const std::vector<std::string> environment = proc_strings(relayed.browser, "environ");
  ASSERT_FALSE(environment.empty());
  for (const std::string& variable : environment) {
    EXPECT_NE(variable.rfind(relay::kRelayTokenVariable, 0), 0u) << variable;
  }

  wire.send(R"({"id":1,"method":"Browser.getVersion"})");
  const Json version = wire.reply(1);
  EXPECT_FALSE(version["result"].value("product", "").empty()) << version.dump();

  // Messages of megabytes, both ways: a command carrying 4 MiB whose reply carries 6 MiB.
  wire.send(R"({"id":2,"method":"Target.createTarget","params":{"url":"about:blank"}})");
  const std::string target = wire.reply(2)["result"].value("targetId", "");
  ASSERT_FALSE(target.empty());
  wire.send(Json{{"id", 3},
                 {"method", "Target.attachToTarget"},
                 {"params", {{"targetId", target}, {"flatten", true}}}}
                .dump());
  const std::string session = wire.reply(3)["result"].value("sessionId", "");
  ASSERT_FALSE(session.empty());
  const std::string expression =
      "'" + std::string(4 << 20, 'a') + "'.length + '|' + 'b'.repeat(6 << 20)";
  wire.send(Json{{"id", 4},
                 {"sessionId", session},
                 {"method", "Runtime.evaluate"},
                 {"params", {{"expression", expression}, {"returnByValue", true}}}}
                .dump());
  const std::string value = wire.reply(4)["result"]["result"].value("value", "");
  EXPECT_EQ(value.size(), std::string("4194304|").size() + (6u << 20));
  EXPECT_EQ(value.substr(0, 8), "4194304|");
  EXPECT_EQ(value.find_first_not_of('b', 8), std::string::npos);

  wire.close();
  EXPECT_EQ(wait_exit(relayed.companion.pid, kPatience), 0);
  EXPECT_TRUE(browser_gone(relayed.browser));
  EXPECT_FALSE(fs::exists(relayed.profile));
  EXPECT_EQ(read_to_end(relayed.companion.err), "");
}

// The companion's last word before closing tells the browser's end from a broken line.
Json last_relay_message(Wire& wire) {
  while (const std::optional<std::string> message = wire.receive()) {
    const Json parsed = Json::parse(*message, nullptr, false);
    if (parsed.is_object() && parsed.contains("relay")) return parsed;
  }
  return Json();
}

TEST(RelayCompanion, BrowserEndingFirstIsReportedAndClosesTheSocket) {
  struct Case {
    const char* how;
    Json report;
  };
  const Case cases[] = {
      {"kill -9", {{"relay", "browserExited"}, {"exitCode", 0}, {"signal", SIGKILL}}},
      {"Browser.close", {{"relay", "browserExited"}, {"exitCode", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Listener listener;
    Relayed relayed;
    ASSERT_NO_FATAL_FAILURE(start_relay(listener, relayed));
    // Up and running, helpers and all.
    relayed.wire->send(R"({"id":1,"method":"Browser.getVersion"})");
    ASSERT_TRUE(relayed.wire->reply(1).contains("result"));
    if (std::string(c.how) == "kill -9") {
      ASSERT_EQ(::kill(relayed.browser, SIGKILL), 0);
    } else {
      relayed.wire->send(R"({"id":2,"method":"Browser.close"})");
    }
    EXPECT_EQ(last_relay_message(*relayed.wire), c.report);
    EXPECT_TRUE(relayed.wire->closed_by_peer());
    EXPECT_EQ(wait_exit(relayed.companion.pid, kPatience), 1);
    EXPECT_TRUE(browser_gone(relayed.browser));
    EXPECT_FALSE(fs::exists(relayed.profile));
    ::close(relayed.companion.err);
  }
}

// The runtime's profile of a data folder: used, kept after the browser, and refused to a second
// browser while the first holds it.
TEST(RelayCompanion, KeepsTheProfileItIsGivenAndRefusesOneInUse) {
  const fs::path root =
      fs::temp_directory_path() / ("duvrel-relay-profile-" + std::to_string(::getpid()));
  const fs::path profile = root / "EBWebView";
  const std::vector<std::string> extra = {std::string(relay::kRelayProfileVariable) + "=" +
                                          profile.string()};
  Listener first_listener;
  Relayed first;
  ASSERT_NO_FATAL_FAILURE(start_relay(first_listener, first, extra));
  EXPECT_EQ(first.profile, profile);

  Listener second_listener;
  const Companion second =
      start_companion({"--relay-connect", second_listener.address()}, kToken, extra);
  const int fd = second_listener.accept(kPatience);
  ASSERT_GE(fd, 0);
  Wire wire(fd);
  EXPECT_EQ(wire.receive(), kToken);
  const std::optional<std::string> refused = wire.receive(30s);
  ASSERT_TRUE(refused.has_value());
  const Json parsed = Json::parse(*refused, nullptr, false);
  EXPECT_EQ(parsed.value("relay", ""), "failed") << *refused;
  EXPECT_TRUE(parsed.value("profileInUse", false)) << *refused;
  EXPECT_EQ(wait_exit(second.pid, kPatience), 1);
  ::close(second.err);

  first.wire.reset();  // the runtime's end: the companion ends its browser
  EXPECT_EQ(wait_exit(first.companion.pid, kPatience), 0);
  EXPECT_TRUE(browser_gone(first.browser));
  EXPECT_TRUE(fs::is_directory(profile / "Default")) << "the profile was not kept";
  ::close(first.companion.err);

  // The next browser for the folder takes it.
  Listener again_listener;
  Relayed again;
  ASSERT_NO_FATAL_FAILURE(start_relay(again_listener, again, extra));
  again.wire.reset();
  EXPECT_EQ(wait_exit(again.companion.pid, kPatience), 0);
  EXPECT_TRUE(browser_gone(again.browser));
  ::close(again.companion.err);
  std::error_code ec;
  fs::remove_all(root, ec);
}

TEST(RelayCompanion, SigtermEndsItLikeAClosedSocket) {
  Listener listener;
  Relayed relayed;
  ASSERT_NO_FATAL_FAILURE(start_relay(listener, relayed));
  relayed.wire->send(R"({"id":1,"method":"Browser.getVersion"})");
  ASSERT_TRUE(relayed.wire->reply(1).contains("result"));
  ASSERT_EQ(::kill(relayed.companion.pid, SIGTERM), 0);
  EXPECT_EQ(wait_exit(relayed.companion.pid, kPatience), 0);
  EXPECT_TRUE(relayed.wire->closed_by_peer());
  EXPECT_TRUE(browser_gone(relayed.browser));
  EXPECT_FALSE(fs::exists(relayed.profile));
  ::close(relayed.companion.err);
}

// Runs in this process: the relay with a browser that cannot start, speaking to our listener.
TEST(RelayCompanion, ReportsABrowserThatCannotStart) {
  struct Case {
    const char* name;
    std::string executable;
    bool headless;
    std::string error_part;
  };
  const Case cases[] = {
      {"missing executable", "/nonexistent/chromium", true, "/nonexistent/chromium"},
      {"a window without a display", "/usr/lib/chromium/chromium", false, "display"},
  };
  // The headed case must not find a display; put back what was there.
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    ::unsetenv(name);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Listener listener;
    relay::RelaySetup setup;
    setup.port = listener.port();
    setup.token = "t0ken";
    setup.browser.executable = c.executable;
    setup.browser.headless = c.headless;
    const volatile sig_atomic_t stop = 0;
    // The connection completes in the listen queue, so the relay runs to its end before we accept.
    testing::internal::CaptureStderr();
    const int status = relay::run_relay(setup, stop);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find(c.error_part), std::string::npos) << said;
    const int fd = listener.accept(1s);
    ASSERT_GE(fd, 0);
    Wire wire(fd);
    EXPECT_EQ(wire.receive(), "t0ken");
    const std::optional<std::string> failed = wire.receive();
    ASSERT_TRUE(failed.has_value());
    const Json parsed = Json::parse(*failed, nullptr, false);
    EXPECT_EQ(parsed.value("relay", ""), "failed") << *failed;
    EXPECT_NE(parsed.value("error", "").find(c.error_part), std::string::npos) << *failed;
    EXPECT_EQ(wire.receive(), std::nullopt);  // and the connection ends
  }
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
}

TEST(RelayCompanion, NothingListeningEndsItWithALine) {
  std::uint16_t port = 0;
  {
    Listener gone;
    port = gone.port();
  }
  relay::RelaySetup setup;
  setup.port = port;
  setup.token = "t0ken";
  setup.browser.executable = "/nonexistent/chromium";  // never reached
  const volatile sig_atomic_t stop = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(relay::run_relay(setup, stop), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "duvrel-relay: cannot connect to 127.0.0.1:" + std::to_string(port) +
                      ": Connection refused\n");
}

TEST(RelayCompanion, ParsesItsCommandLine) {
  // The address is checked by the relay itself (below).
  auto cli = relay::parse_relay_cli({"--headed", "--relay-connect", "127.0.0.1:9", "--browser-log",
                                     "--serve", "https://a.test=/srv/a", "--serve",
                                     "https://b.test:8443=/srv/b=c"});
  ASSERT_TRUE(cli.ok()) << cli.error().message;
  EXPECT_EQ(cli->address, "127.0.0.1:9");
  EXPECT_TRUE(cli->headed);
  EXPECT_TRUE(cli->browser_log);
  EXPECT_EQ(cli->serve,
            (std::vector<std::string>{"https://a.test=/srv/a", "https://b.test:8443=/srv/b=c"}));
  for (const char* pair : {"/srv/a", "=/srv/a", "https://a.test="}) {
    EXPECT_FALSE(relay::parse_relay_cli({"--relay-connect", "127.0.0.1:9", "--serve", pair}).ok())
        << pair;
  }
  EXPECT_EQ(cli->device_scale, "");
  // The scale goes onto the browser's command line: a plain number in range, nothing else.
  for (const char* scale : {"1.5", "1.25", "2", "0.25", "8"}) {
    auto scaled =
        relay::parse_relay_cli({"--relay-connect", "127.0.0.1:9", "--device-scale", scale});
    ASSERT_TRUE(scaled.ok()) << scale;
    EXPECT_EQ(scaled->device_scale, scale);
  }
  for (const char* scale : {"", "0", "0.2", "8.5", "-1", "1e0", "1.5 --no-sandbox", "nan", "1,5"}) {
    EXPECT_FALSE(
        relay::parse_relay_cli({"--relay-connect", "127.0.0.1:9", "--device-scale", scale}).ok())
        << scale;
  }
  EXPECT_FALSE(relay::parse_relay_cli({"--relay-connect", "127.0.0.1:9", "--device-scale"}).ok());
}

// The runtime's served folders are answered here, with the kernel keeping every path inside the
// folder: a symbolic link leading out is not followed (under Wine a Windows-side check could not
// tell it from a file).
TEST(RelayCompanion, AnswersServedFoldersConfinedToTheFolder) {
  std::string pattern = (fs::temp_directory_path() / "duvrel-relay-serve-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path scratch = pattern;
  fs::create_directories(scratch / "site" / "sub");
  std::ofstream(scratch / "site" / "page.html") << "<p>page";
  std::ofstream(scratch / "site" / "sub" / "index.html") << "<p>sub";
  std::ofstream(scratch / "secret.txt") << "outside";
  fs::create_symlink(scratch / "secret.txt", scratch / "site" / "absolute.txt");
  fs::create_symlink("../secret.txt", scratch / "site" / "relative.txt");
  fs::create_symlink("page.html", scratch / "site" / "inside.html");

  auto served = relay::ServedFolders::open({"https://s.test=" + (scratch / "site").string()});
  ASSERT_TRUE(served.ok()) << served.error().message;
  struct Case {
    std::string url;
    std::string method;
    std::string command;  // what goes to the browser
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"https://s.test/page", "GET", "Fetch.fulfillRequest", 200, "<p>page"},
      {"https://s.test/inside.html", "GET", "Fetch.fulfillRequest", 200, "<p>page"},
      {"https://s.test/sub?q=1", "GET", "Fetch.fulfillRequest", 301, ""},
      {"https://s.test/sub/", "HEAD", "Fetch.fulfillRequest", 200, ""},
      {"https://s.test/absolute.txt", "GET", "Fetch.fulfillRequest", 404,
       "not found: /absolute.txt\n"},
      {"https://s.test/relative.txt", "GET", "Fetch.fulfillRequest", 404,
       "not found: /relative.txt\n"},
      {"https://s.test/page.html", "POST", "Fetch.fulfillRequest", 405,
       "only GET and HEAD are served from the folder\n"},
      {"https://other.test/page.html", "GET", "Fetch.continueRequest", 0, ""},
  };
  std::int64_t last_id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.url);
    const std::string request = devtools::to_wire(
        Json{{"relay", "serve"}, {"requestId", "R"}, {"url", c.url}, {"method", c.method}});
    ASSERT_TRUE(relay::ServedFolders::is_request(request));
    const std::optional<std::string> answer = served->answer(request);
    ASSERT_TRUE(answer.has_value());
    const Json command = Json::parse(*answer);
    EXPECT_EQ(command.value("method", ""), c.command);
    const std::int64_t id = command.value("id", std::int64_t{0});
    EXPECT_LT(id, last_id);  // never one of the runtime's ids, never the same twice
    last_id = id;
    const Json& params = command["params"];
    EXPECT_EQ(params.value("requestId", ""), "R");
    if (c.status == 0) continue;
    EXPECT_EQ(params.value("responseCode", 0), c.status);
    const auto body = devtools::base64_decode(params.value("body", ""));
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(std::string(body->begin(), body->end()), c.body);
  }
  EXPECT_FALSE(relay::ServedFolders::is_request(R"({"id":1,"method":"Browser.getVersion"})"));
  EXPECT_FALSE(served->answer(R"({"relay":"serve","url":"https://s.test/page"})").has_value());
  EXPECT_FALSE(relay::ServedFolders::open({"https://s.test=" + (scratch / "none").string()}).ok());
  fs::remove_all(scratch);
}

TEST(RelayCompanion, RefusesWhatIsNotLoopbackOrNotAToken) {
  Listener listener;
  const std::string port = std::to_string(listener.port());
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> token;
    bool one_line;  // a refusal of the address or token; usage errors also print the usage
  };
  const std::string good = "127.0.0.1:" + port;
  const std::vector<Case> cases = {
      {{"--relay-connect", "10.0.0.1:" + port}, kToken, true},
      {{"--relay-connect", "localhost:" + port}, kToken, true},
      {{"--relay-connect", "0.0.0.0:" + port}, kToken, true},
      {{"--relay-connect", "[::1]:" + port}, kToken, true},
      {{"--relay-connect", "127.0.0.2:" + port}, kToken, true},
      {{"--relay-connect", "127.1:" + port}, kToken, true},
      {{"--relay-connect", "127.0.0.01:" + port}, kToken, true},
      {{"--relay-connect", " " + good}, kToken, true},
      {{"--relay-connect", good + " "}, kToken, true},
      {{"--relay-connect", good + "\nx"}, kToken, true},
      {{"--relay-connect", "127.0.0.1"}, kToken, true},
      {{"--relay-connect", "127.0.0.1:"}, kToken, true},
      {{"--relay-connect", ""}, kToken, true},
      {{"--relay-connect", "127.0.0.1:0"}, kToken, true},
      {{"--relay-connect", "127.0.0.1:0" + port}, kToken, true},
      {{"--relay-connect", "127.0.0.1:+" + port}, kToken, true},
      {{"--relay-connect", "127.0.0.1:-1"}, kToken, true},
      {{"--relay-connect", "127.0.0.1:65536"}, kToken, true},
      {{"--relay-connect", "127.0.0.1:4294967297"}, kToken, true},
      {{"--relay-connect", good + "x"}, kToken, true},
      {{"--relay-connect", good}, std::nullopt, true},
      {{"--relay-connect", good}, "", true},
      {{"--relay-connect", good}, kToken + "M", true},
      {{"--relay-connect", good}, "abc-def", true},
      {{"--relay-connect", good}, "abc def", true},
      {{"--relay-connect", good}, "t\xC3\xB6ken", true},
      {{"--relay-connect"}, kToken, false},
      {{"--relay-connect", good, "--headless"}, kToken, false},
      {{"--relay-connect", good, "http://a.test/"}, kToken, false},
      {{"--relay-connect", good, "--serve", "/tmp"}, kToken, false},
      {{"--headed"}, kToken, false},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace + "token=" + (c.token ? "'" + *c.token + "'" : "(unset)"));
    Companion companion = start_companion(c.args, c.token);
    ASSERT_GT(companion.pid, 0);
    EXPECT_EQ(wait_exit(companion.pid, 10s), 2);
    const std::string said = read_to_end(companion.err);
    EXPECT_EQ(said.rfind("duvrel-relay: ", 0), 0u) << said;
    if (c.one_line) {
      EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    EXPECT_EQ(listener.accept(0ms), -1) << "it connected";
  }
}

}  // namespace
}  // namespace duvrel::browsertest
