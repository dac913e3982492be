#include "devhost/browser_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "manifest/constants.h"

namespace duvrel::devhost {
namespace {

Error os_error(const char* what) {
  return make_error(std::string(what) + ": " + std::strerror(errno));
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

Result<std::filesystem::path> make_profile_dir() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "duvrel-devhost-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return os_error("mkdtemp");
  return std::filesystem::path(pattern);
}

}  // namespace

std::vector<std::string> browser_arguments(const LaunchOptions& options,
                                           const std::filesystem::path& profile_dir) {
  std::vector<std::string> args;
  if (options.headless) args.emplace_back("--headless");
  for (const char* flag :
       {"--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync"}) {
    args.emplace_back(flag);
  }
  args.push_back("--user-data-dir=" + profile_dir.string());
  args.emplace_back("--remote-debugging-pipe");
  for (const std::string& a : options.extra_args) args.push_back(a);
  if (options.headless) {
    args.push_back(options.first_url);
  } else {
    // Chromium makes an app window only for a document it could install as an app: about:blank
    // gets an ordinary browser window, an empty data: document an app window.
    args.push_back("--app=" + (options.first_url == "about:blank" ? std::string("data:text/html,")
                                                                  : options.first_url));
    // The program's main window; without a window manager this is also the page's size.
    args.push_back("--window-size=" + std::to_string(static_cast<int>(manifest::kMainWindowWidth)) +
                   "," + std::to_string(static_cast<int>(manifest::kMainWindowHeight)));
    // Hides the warning bar that --no-sandbox would put over the page.
    args.emplace_back("--test-type");
  }
  return args;
}

Result<std::unique_ptr<BrowserProcess>> BrowserProcess::launch(const LaunchOptions& options) {
  // Writing to the pipe of a browser that has died must come back as EPIPE, not end us.
  struct sigaction current {};
  if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    ::signal(SIGPIPE, SIG_IGN);
  }

  std::unique_ptr<BrowserProcess> process(new BrowserProcess());
  if (!options.profile_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.profile_dir, ec);
    if (ec) return make_error(options.profile_dir.string() + ": " + ec.message());
    process->profile_dir_ = options.profile_dir;
    process->keep_profile_ = true;
  } else {
    auto dir = make_profile_dir();
    if (!dir) return dir.error();
    process->profile_dir_ = *dir;
  }

  int commands[2] = {-1, -1};  // we write [1], the browser reads [0] as fd 3
  int events[2] = {-1, -1};    // the browser writes [1] as fd 4, we read [0]
  if (::pipe2(commands, O_CLOEXEC) != 0) return os_error("pipe2");
  if (::pipe2(events, O_CLOEXEC) != 0) {
    const Error e = os_error("pipe2");
    ::close(commands[0]);
    ::close(commands[1]);
    return e;
  }
  // The child reports a failed exec here; a successful one closes it unwritten (close-on-exec).
  int exec_report[2] = {-1, -1};
  if (::pipe2(exec_report, O_CLOEXEC) != 0) {
    const Error e = os_error("pipe2");
    for (int fd : {commands[0], commands[1], events[0], events[1]}) ::close(fd);
    return e;
  }
  const int dev_null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int log[2] = {-1, -1};
  if (options.log_pipe && ::pipe2(log, O_CLOEXEC) != 0) {
    const Error e = os_error("pipe2");
    for (int fd : {commands[0], commands[1], events[0], events[1], exec_report[0], exec_report[1],
                   dev_null}) {
      if (fd >= 0) ::close(fd);
    }
    return e;
  }

  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  std::vector<std::string> args = browser_arguments(options, process->profile_dir_);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(options.executable.c_str()));
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const bool keep_stderr = options.browser_log;

  const pid_t pid = ::fork();
  if (pid < 0) {
    const Error e = os_error("fork");
    for (int fd : {commands[0], commands[1], events[0], events[1], exec_report[0], exec_report[1],
                   dev_null, log[0], log[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return e;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    // Lift every source above the target numbers (0 to 5) first, so no dup2 clobbers another.
    const int in = ::fcntl(commands[0], F_DUPFD, 10);
    const int out = ::fcntl(events[1], F_DUPFD, 10);
    int report = ::fcntl(exec_report[1], F_DUPFD_CLOEXEC, 10);
    const int null_fd = dev_null >= 0 ? ::fcntl(dev_null, F_DUPFD, 10) : -1;
    const int log_fd = log[1] >= 0 ? ::fcntl(log[1], F_DUPFD, 10) : -1;
    const auto fail = [&report] {
      const int error = errno;
      if (report >= 0) (void)!::write(report, &error, sizeof error);
      ::_exit(127);
    };
    if (in < 0 || out < 0 || report < 0 || ::dup2(in, 3) < 0 || ::dup2(out, 4) < 0 ||
        ::dup3(report, 5, O_CLOEXEC) < 0) {
      fail();
    }
    report = 5;  // the lifted copy goes with the others below
    if (null_fd >= 0) {
      ::dup2(null_fd, 0);
      ::dup2(null_fd, 1);
      if (!keep_stderr) ::dup2(null_fd, 2);
    }
    if (log_fd >= 0) ::dup2(log_fd, 2);
    // Whatever else the host process has open (test servers, other browsers' pipes) stays ours.
    ::close_range(6, UINT_MAX, 0);
    // The host may block signals on its threads; the browser starts with none blocked.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(argv[0], argv.data());
    fail();
  }
  ::setpgid(pid, pid);  // also here, so the group exists whichever side runs first
  process->pid_ = pid;
  ::close(commands[0]);
  ::close(events[1]);
  ::close(exec_report[1]);
  if (dev_null >= 0) ::close(dev_null);
  if (log[1] >= 0) ::close(log[1]);
  int exec_error = 0;
  ssize_t reported;
  do {
    reported = ::read(exec_report[0], &exec_error, sizeof exec_error);
  } while (reported < 0 && errno == EINTR);
  ::close(exec_report[0]);
  if (reported == static_cast<ssize_t>(sizeof exec_error)) {
    // Nothing runs: reap it here, so that terminate() has no group left to signal.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    process->reaped_ = true;
    ::close(commands[1]);
    ::close(events[0]);
    if (log[0] >= 0) ::close(log[0]);
    return make_error(options.executable + ": " + std::strerror(exec_error));
  }
  process->command_fd_ = commands[1];
  process->event_fd_ = events[0];
  process->log_fd_ = log[0];
  for (int fd : {process->command_fd_, process->event_fd_, process->log_fd_}) {
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  return process;
}

void BrowserProcess::close_commands() { close_fd(command_fd_); }

bool BrowserProcess::has_exited() {
  if (reaped_ || pid_ <= 0) return true;
  // Looks without reaping: while the zombie stays, its pid (our process group id) cannot be
  // reused, so the group kill in terminate() cannot hit a stranger.
  siginfo_t info{};
  int r;
  do {
    r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return errno == ECHILD;
  if (info.si_pid != pid_) return false;
  if (info.si_code == CLD_EXITED) {
    exit_ = ExitStatus{info.si_status, 0};
  } else {
    exit_ = ExitStatus{0, info.si_status};
  }
  return true;
}

void BrowserProcess::terminate(std::chrono::milliseconds grace) {
  close_commands();
  if (pid_ > 0 && !reaped_) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (!has_exited() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Helpers (renderers, the zygote) may linger after the browser itself; end them all.
    ::kill(-pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  close_fd(event_fd_);
  close_fd(log_fd_);
}

BrowserProcess::~BrowserProcess() {
  terminate(std::chrono::milliseconds(3000));
  if (!profile_dir_.empty() && !keep_profile_) {
    std::error_code ec;
    std::filesystem::remove_all(profile_dir_, ec);
  }
}

}  // namespace duvrel::devhost
