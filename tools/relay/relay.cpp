#include "relay/relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "devhost/message_pipe.h"
#include "devtools/json.h"
#include "devtools/target_crash.h"
#include "relay/served_folders.h"

namespace duvrel::relay {

using devhost::BrowserProcess;
using devhost::MessagePipe;
using devtools::Json;
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kLoopbackPrefix = "127.0.0.1:";
// How long the browser gets to quit on its own once its command pipe closes.
constexpr auto kBrowserGrace = 3000ms;
// How long a last message (the failure, the browser's final events) may take to leave.
constexpr auto kLastWords = 2000ms;
// How long a profile another browser holds is waited for: one quitting lets go within this.
constexpr auto kProfileWait = 5000ms;
// How often the browser process is looked at; its pipe closing normally tells first.
constexpr auto kProcessCheck = 500ms;

void say(const std::string& line) { std::fprintf(stderr, "duvrel-relay: %s\n", line.c_str()); }

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A connected, non-blocking TCP socket to 127.0.0.1:port, or -1 with errno set.
int connect_loopback(std::uint16_t port, const volatile sig_atomic_t& stop) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (r != 0 && errno == EINTR && stop == 0) {
    // The connection goes on in the background; wait for its outcome.
    pollfd p{fd, POLLOUT, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR && stop == 0) {
    }
    int error = 0;
    socklen_t size = sizeof error;
    r = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
    if (error != 0) errno = error;
  }
  if (r != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  // Commands are small and answered one by one: no waiting to fill a segment.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// Writes what `pipe` holds for up to `limit`; for last messages, whose reader may be gone.
void flush_for(MessagePipe& pipe, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (pipe.wants_write()) {
    if (pipe.flush() == MessagePipe::Status::closed || !pipe.wants_write()) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{pipe.write_fd(), POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) == 0) return;
  }
}

std::string relay_message(Json message) {
  // Error texts come from the system and may not be UTF-8.
  return devtools::to_wire(message);
}

Json browser_exited_message(std::optional<BrowserProcess::ExitStatus> status) {
  Json message{{"relay", "browserExited"}};
  if (status) {
    message["exitCode"] = status->code;
    if (status->signal != 0) message["signal"] = status->signal;
  }
  return message;
}

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The browser's standard error, read line by line: a renderer's last words about memory go to
// the runtime ({"relay":"outOfMemory"}), before the crash the browser reports for it.
class LogWatch {
 public:
  LogWatch(int fd, bool echo) : fd_(fd), echo_(echo) {}
  int fd() const { return fd_; }
  void read(MessagePipe& dll) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
      if (echo_) (void)!::write(STDERR_FILENO, buffer, static_cast<size_t>(n));
      pending_.append(buffer, static_cast<size_t>(n));
      for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
        if (devtools::out_of_memory_line(std::string_view(pending_).substr(0, end))) {
          dll.queue(relay_message(Json{{"relay", "outOfMemory"}}));
        }
        pending_.erase(0, end + 1);
      }
      // A line longer than this says nothing we look for.
      if (pending_.size() > kLongestLine) pending_.clear();
    }
    if (n == 0) fd_ = -1;  // the browser and its helpers have all closed it
  }

 private:
  static constexpr size_t kLongestLine = 8192;
  int fd_;
  bool echo_;
  std::string pending_;
};

// Holds `profile` for this companion's lifetime: an exclusive lock on a file in it, which the
// system lets go when we end however we end (after our browser, which we end first). -1 while
// another companion holds it.
int lock_profile(const std::filesystem::path& profile, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(profile, ec);
  const int fd =
      ::open((profile / "duvrel-relay.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open the profile " + profile.string() + ": " + std::strerror(errno);
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

enum class End { socket, browser };

// Passes messages both ways until one side ends or `stop` is set (which counts as the socket).
// Each direction reads only while its previous batch has been written on, so a slow reader holds
// the writer back instead of piling its output up here.
End relay(MessagePipe& dll, MessagePipe& browser, BrowserProcess& process, ServedFolders& served,
          LogWatch& log, const volatile sig_atomic_t& stop) {
  std::vector<std::string> messages;
  auto next_check = std::chrono::steady_clock::now() + kProcessCheck;
  while (stop == 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= next_check) {
      if (process.has_exited()) return End::browser;
      next_check = now + kProcessCheck;
    }
    pollfd fds[4] = {
        {dll.read_fd(),
         static_cast<short>(POLLRDHUP | (browser.wants_write() ? 0 : POLLIN) |
                            (dll.wants_write() ? POLLOUT : 0)),
         0},
        {browser.read_fd(), static_cast<short>(dll.wants_write() ? 0 : POLLIN), 0},
        {browser.write_fd(), static_cast<short>(browser.wants_write() ? POLLOUT : 0), 0},
        {log.fd(), POLLIN, 0},
    };
    const int wait = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(next_check - now).count());
    const int ready = ::poll(fds, log.fd() >= 0 ? 4 : 3, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      say(std::string("poll: ") + std::strerror(errno));
      return End::socket;
    }
    if (ready == 0) continue;

    const short from_dll = fds[0].revents;
    if ((from_dll & POLLIN) != 0) {
      messages.clear();
      const MessagePipe::Status status = dll.read_available(messages);
      for (std::string& m : messages) {
        if (!ServedFolders::is_request(m)) {
          browser.queue(std::move(m));
        } else if (std::optional<std::string> answer = served.answer(m)) {
          browser.queue(std::move(*answer));
        }
      }
      if (status == MessagePipe::Status::closed) return End::socket;
    }
    // The other end closed (or reset) its side: its process has ended.
    if ((from_dll & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) return End::socket;

    // Before the browser's messages: its report of the crash comes after the renderer's words.
    if ((fds[3].revents & (POLLIN | POLLHUP | POLLERR)) != 0) log.read(dll);

    const short from_browser = fds[1].revents;
    if ((from_browser & (POLLIN | POLLHUP | POLLERR)) != 0) {
      messages.clear();
      const MessagePipe::Status status = browser.read_available(messages);
      for (std::string& m : messages) dll.queue(std::move(m));
      if (status == MessagePipe::Status::closed) {
        flush_for(dll, kLastWords);
        return End::browser;
      }
    }
    // The browser closed its command end: it is on its way out.
    if ((fds[2].revents & (POLLERR | POLLHUP)) != 0) return End::browser;

    if (browser.wants_write() && browser.flush() == MessagePipe::Status::closed) {
      return End::browser;
    }
    if (dll.wants_write() && dll.flush() == MessagePipe::Status::closed) return End::socket;
  }
  return End::socket;
}

}  // namespace

Result<std::uint16_t> parse_relay_address(std::string_view address) {
  // The address is not echoed: it could hold a line break, and a refusal is one line.
  const Error refused = make_error("--relay-connect takes 127.0.0.1:PORT, PORT from 1 to 65535");
  if (address.substr(0, kLoopbackPrefix.size()) != kLoopbackPrefix) return refused;
  const std::string_view port = address.substr(kLoopbackPrefix.size());
  if (port.empty() || port.size() > 5 || port[0] == '0') return refused;
  std::uint32_t value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return refused;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > 65535) return refused;
  return static_cast<std::uint16_t>(value);
}

Result<std::string> check_relay_token(const char* value) {
  const std::string name = kRelayTokenVariable;
  if (value == nullptr || *value == '\0') return make_error(name + " must hold the relay token");
  const std::string token = value;
  if (token.size() > kRelayTokenMaxLength) {
    return make_error(name + " is longer than " + std::to_string(kRelayTokenMaxLength) +
                      " characters");
  }
  for (const char c : token) {
    const bool alphanumeric =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alphanumeric) return make_error(name + " may hold only letters A-Z, a-z and digits");
  }
  return token;
}

int run_relay(const RelaySetup& setup, const volatile sig_atomic_t& stop) {
  // A write to a socket or pipe whose reader is gone must come back as an error, not end us.
  ::signal(SIGPIPE, SIG_IGN);

  const int fd = connect_loopback(setup.port, stop);
  if (fd < 0) {
    if (stop != 0) return 0;
    say("cannot connect to 127.0.0.1:" + std::to_string(setup.port) + ": " + std::strerror(errno));
    return 1;
  }
  Socket socket(fd);
  MessagePipe dll(fd, fd);
  dll.queue(setup.token);
  if (dll.flush() == MessagePipe::Status::closed || stop != 0) return 0;

  auto fail = [&](const std::string& error) {
    say(error);
    dll.queue(relay_message(Json{{"relay", "failed"}, {"error", error}}));
    flush_for(dll, kLastWords);
    return 1;
  };
  if (!setup.browser.headless && !has_display()) {
    return fail("no display for the browser's window (DISPLAY is not set)");
  }
  auto served = ServedFolders::open(setup.serve);
  if (!served) return fail(served.error().message);
  int profile_lock = -1;
  if (!setup.browser.profile_dir.empty()) {
    // The companion of a program that has just ended may still be ending its browser.
    const auto deadline = std::chrono::steady_clock::now() + kProfileWait;
    std::string error;
    while ((profile_lock = lock_profile(setup.browser.profile_dir, error)) < 0 && error.empty() &&
           std::chrono::steady_clock::now() < deadline && stop == 0) {
      ::poll(nullptr, 0, 50);
    }
    if (profile_lock < 0) {
      const bool in_use = error.empty();
      if (in_use)
        error =
            "the profile " + setup.browser.profile_dir.string() + " is in use by another browser";
      say(error);
      dll.queue(
          relay_message(Json{{"relay", "failed"}, {"error", error}, {"profileInUse", in_use}}));
      flush_for(dll, kLastWords);
      return 1;
    }
  }
  LaunchOptions options = setup.browser;
  options.log_pipe = true;
  auto launched = BrowserProcess::launch(options);
  if (!launched) return fail("cannot start the browser: " + launched.error().message);
  std::unique_ptr<BrowserProcess> process = std::move(launched).value();

  dll.queue(relay_message(Json{{"relay", "ready"}, {"browserPid", process->pid()}}));
  MessagePipe browser(process->event_fd(), process->command_fd());
  LogWatch log(process->log_fd(), setup.browser.browser_log);
  const End end = relay(dll, browser, *process, *served, log, stop);

  if (end == End::browser) {
    // The runtime tells the browser's end from a broken line by this last word.
    const auto deadline = std::chrono::steady_clock::now() + kLastWords;
    while (!process->has_exited() && std::chrono::steady_clock::now() < deadline) {
      ::poll(nullptr, 0, 10);
    }
    dll.queue(relay_message(browser_exited_message(process->exit_status())));
    flush_for(dll, kLastWords);
  }
  // Ends the browser and its helpers (and removes a fresh profile) before the other side hears
  // of it.
  process->terminate(kBrowserGrace);
  process.reset();
  if (profile_lock >= 0) ::close(profile_lock);  // the next browser for the folder may start
  return end == End::socket ? 0 : 1;
}

}  // namespace duvrel::relay
