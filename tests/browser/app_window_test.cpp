// duvrel-devhost as scripts/run.sh starts it: the app window (under a virtual display of the
// test's own), no display, an unreachable service, a folder that is not one, downloads.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "duvrel/build_config.h"
#include "harness.h"

extern char** environ;

namespace duvrel::browsertest {
namespace {

namespace fs = std::filesystem;

const std::string kOrigin = std::string("https://") + build::kServiceHost;

struct Ended {
  int status = -1;  // exit status, or -1 when it did not end in time (it is killed then)
  std::string out;
  std::string err;
  std::chrono::milliseconds took{0};
};

// The environment with these changes; an empty value removes the variable.
std::vector<std::string> environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!changes.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) env.push_back(name + "=" + value);
  }
  return env;
}

class Child {
 public:
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> all{DUVREL_DEVHOST_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs = environment(env);
    std::vector<char*> envp;
    for (std::string& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    started_ = std::chrono::steady_clock::now();
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Child() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (err_ >= 0) ::close(err_);
  }

  bool started() const { return pid_ > 0; }

  // Reads standard output until `text` appears in it.
  bool wait_for_output(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out_ >= 0 && early_out_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      early_out_.append(buffer, static_cast<std::size_t>(n));
    }
    return early_out_.find(text) != std::string::npos;
  }

  // Reads both outputs until the child ends (or `timeout` passes: it is killed then).
  Ended wait(std::chrono::milliseconds timeout) {
    Ended run;
    run.out = std::move(early_out_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int open_fds = 2;
    while (open_fds > 0 && std::chrono::steady_clock::now() < deadline) {
      pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
      if (::poll(fds, 2, 100) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          ::close(i == 0 ? out_ : err_);
          (i == 0 ? out_ : err_) = -1;
          --open_fds;
          continue;
        }
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        ended_ = true;
        return run;
      }
      std::this_thread::sleep_for(20ms);
    }
    ended_ = true;
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started_);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool ended_ = false;
  std::chrono::steady_clock::time_point started_;
  std::string early_out_;
};

int line_count(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A scratch folder with files, removed at the end.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "duvrel-app-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void write(const std::string& name, std::string_view text) const {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << text;
  }
};

// The output of a command line (for the X tools), or "" when it fails.
std::string command_output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    if (::pclose(pipe) != 0) return "";
  }
  return text;
}

TEST(DevhostApp, WithoutADisplayItStopsAtOnceSayingHowToFixIt) {
  Child child({"--serve", DUVREL_SOURCE_DIR "/demo"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  ASSERT_TRUE(child.started());
  const Ended run = child.wait(10s);
  EXPECT_EQ(run.status, 1);
  EXPECT_LT(run.took, 2s);  // no browser was started
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(line_count(run.err), 1) << run.err;
  EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("xvfb-run"), std::string::npos) << run.err;
}

TEST(DevhostApp, AnUnreachableServiceKeepsTheWindowAndIsReportedOnce) {
  // A loopback port that nothing listens on.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size), 0);
  ::close(s);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/home";

  Child child({"--headless", "--timeout", "3", url});
  ASSERT_TRUE(child.started());
  const Ended run = child.wait(60s);
  EXPECT_EQ(run.status, 0);
  EXPECT_GE(run.took, 3s);  // it stayed until the timeout
  EXPECT_EQ(line_count(run.err), 1) << run.err;
  EXPECT_NE(run.err.find(url + " cannot be reached (net::ERR_CONNECTION_REFUSED)"),
            std::string::npos)
      << run.err;
}

TEST(DevhostApp, ServeNeedsAFolder) {
  Scratch scratch;
  scratch.write("file.txt", "x");
  for (const fs::path& folder : {scratch.dir / "missing", scratch.dir / "file.txt"}) {
    SCOPED_TRACE(folder);
    Child child({"--headless", "--serve", folder.string()});
    ASSERT_TRUE(child.started());
    const Ended run = child.wait(30s);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(line_count(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("duvrel-devhost: --serve " + folder.string(), 0), 0u) << run.err;
  }
  Child bare({"--serve"});
  ASSERT_TRUE(bare.started());
  EXPECT_EQ(bare.wait(10s).status, 2);
}

TEST(DevhostApp, DownloadsLandInTheDownloadFolderWithoutADialog) {
  Scratch site;
  Scratch downloads;
  site.write("notes.bin", "notes for the exam");
  site.write("download.html",
             "<!doctype html><a id=d href=/notes.bin download>notes</a>"
             "<script>document.getElementById('d').click()</script>");
  Child child(
      {"--headless", "--serve", site.dir.string(), "--timeout", "4", kOrigin + "/download.html"},
      {{"XDG_DOWNLOAD_DIR", downloads.dir.string()}});
  ASSERT_TRUE(child.started());
  const Ended run = child.wait(60s);
  EXPECT_EQ(run.status, 0) << run.err;
  std::ifstream file(downloads.dir / "notes.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "notes for the exam");
}

// Headed, under an Xvfb of the test's own: what a person sees.
class HeadedApp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (command_output("command -v Xvfb xdotool xprop").empty()) {
      GTEST_SKIP() << "needs Xvfb, xdotool and xprop";
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-nolisten",
                                  "tcp",  "-screen",    "0", "1600x1000x24"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(::posix_spawnp(&xvfb_, "Xvfb", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }
  void TearDown() override {
    if (xvfb_ > 0) {
      ::kill(xvfb_, SIGTERM);
      ::waitpid(xvfb_, nullptr, 0);
    }
  }
  std::string x(const std::string& command) {
    return command_output("DISPLAY=" + display_ + " " + command + " 2>/dev/null");
  }

  pid_t xvfb_ = -1;
  std::string display_;
};

TEST_F(HeadedApp, OneAppWindowTitledDuvrelWithTheIconThatClosingEnds) {
  Scratch site;
  site.write("home.html",
             "<!doctype html><title>Duvrel</title><link rel=icon href=/favicon.png>"
             "<script>addEventListener('load', () => "
             "console.log('viewport', innerWidth, innerHeight))</script>");
  fs::copy_file(fs::path(DUVREL_SOURCE_DIR) / "icons" / "32x32.png", site.dir / "favicon.png");
  Child child({"--console", "--serve", site.dir.string(), "--timeout", "60"},
              {{"DISPLAY", display_}});
  ASSERT_TRUE(child.started());
  std::string window;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (window.empty() && std::chrono::steady_clock::now() < deadline) {
    window = x("xdotool search --name '^Duvrel$'");
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(window.empty()) << "no window titled Duvrel";
  window = window.substr(0, window.find('\n'));
  EXPECT_NE(x("xdotool getwindowgeometry " + window).find("Geometry: 1280x820"), std::string::npos);

  // The icon becomes the window's: mostly the program's blue.
  std::vector<unsigned long> icon;
  const auto icon_deadline = std::chrono::steady_clock::now() + 20s;
  int blue = 0;
  while (blue == 0 && std::chrono::steady_clock::now() < icon_deadline) {
    std::istringstream values(x("xprop -id " + window + " -notype 32c _NET_WM_ICON"));
    std::string token;
    values.ignore(64, '=');
    std::vector<unsigned long> pixels;
    while (std::getline(values, token, ',')) pixels.push_back(std::stoul(token));
    // width, height, then that many ARGB pixels
    for (std::size_t i = 2;
         pixels.size() >= 2 && i < 2 + pixels[0] * pixels[1] && i < pixels.size(); ++i) {
      const unsigned long p = pixels[i];
      if ((p >> 24) == 0xff && ((p >> 16) & 0xff) < 0x40 && (p & 0xff) > 0xc0) ++blue;
    }
    if (blue == 0) std::this_thread::sleep_for(200ms);
  }
  EXPECT_GT(blue, 64) << "the window's icon is not the program's";

  // No tab strip or address bar above the page: it has the whole window.
  EXPECT_TRUE(child.wait_for_output("console.log: viewport 1280 820\n", 20s));

  // Closing the window (Ctrl+W, as a person would) ends the host.
  x("xdotool windowfocus --sync " + window + " key ctrl+w");
  const Ended run = child.wait(30s);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LT(run.took, 55s);  // it ended because of the window, not the timeout
}

// A page's alert shows in the app window and waits for the person: the host answers nothing
// itself when there is someone to answer.
TEST_F(HeadedApp, ADialogWaitsInTheWindowForThePerson) {
  Scratch site;
  site.write("home.html",
             "<!doctype html><title>Duvrel</title><script>addEventListener('load', () => {"
             " console.log('asking'); alert('Read me'); console.log('answered'); })</script>");
  Child child({"--console", "--serve", site.dir.string(), "--timeout", "60"},
              {{"DISPLAY", display_}});
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.wait_for_output("console.log: asking\n", 30s));
  EXPECT_FALSE(child.wait_for_output("answered", 2s));
  std::string window = x("xdotool search --name '^Duvrel$'");
  ASSERT_FALSE(window.empty());
  window = window.substr(0, window.find('\n'));
  x("xdotool windowfocus --sync " + window + " key Return");
  EXPECT_TRUE(child.wait_for_output("console.log: answered\n", 20s));
  x("xdotool windowfocus --sync " + window + " key ctrl+w");
  const Ended run = child.wait(30s);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("dialog:"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace duvrel::browsertest
