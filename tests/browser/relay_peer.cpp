/*
 * Gives the tests their end of a relay connection over plain sockets: a listener on loopback
 * yields an accepted descriptor, and a Wire built on it owns it and exchanges NUL-ended messages.
 * Incoming bytes gather in a buffer that outlives each receive call, so a message split over
 * several reads is joined and several in one read come out one by one, in order. Reads and accepts
 * wait in poll first, so a silent peer leads to a timeout, not a hang.
 */
#include "relay_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace duvrel::browsertest {

Listener::Listener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd_, 4) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ADD_FAILURE() << "listener: " << std::strerror(errno);
  }
  port_ = ntohs(address.sin_port);
}

Listener::~Listener() { ::close(fd_); }

int Listener::accept(std::chrono::milliseconds timeout) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) return -1;
  return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

void Wire::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Wire::send(const std::string& message) {
  // The NUL marks the end of the message, so `message` must hold none itself or the peer would see
  // two.
  const std::string bytes = message + '\0';
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << std::strerror(errno);
    sent += static_cast<std::size_t>(n);
  }
}

std::optional<std::string> Wire::receive(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // With "ab" already searched and "c\0d" arriving, the search resumes at 2, finds the NUL at 3,
    // returns "abc" and keeps "d".
    const std::size_t end = buffer_.find('\0', scanned_);
    if (end != std::string::npos) {
      std::string message = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      scanned_ = 0;
      return message;
    }
    scanned_ = buffer_.size();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) {
      return std::nullopt;
    }
    char chunk[1 << 16];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

Json Wire::reply(int id) {
  while (auto message = receive()) {
    // Without exceptions, bad JSON parses to a discarded value, which is no object and is passed
    // over.
    Json parsed = Json::parse(*message, nullptr, false);
    if (parsed.is_object() && parsed.value("id", 0) == id) return parsed;
  }
  ADD_FAILURE() << "no reply to command " << id;
  return Json::object();
}

bool Wire::closed_by_peer() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) != 1) continue;
    char chunk[4096];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n <= 0) return true;
  }
  return false;
}

}  // namespace duvrel::browsertest
