#include "loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/ascii.h"
#include "net/http.h"

namespace duvrel::browsertest {
namespace {

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "loopback server: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string header_value(std::string_view head, std::string_view name) {
  std::size_t pos = head.find("\r\n");
  while (pos != std::string_view::npos && pos + 2 < head.size()) {
    const std::size_t start = pos + 2;
    const std::size_t end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && net::ascii_iequals(line.substr(0, colon), name)) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      return std::string(value);
    }
    pos = end;
  }
  return {};
}

}  // namespace

LoopbackServer::LoopbackServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) die("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) die("bind");
  if (::listen(listener_, 64) != 0) die("listen");
  socklen_t length = sizeof address;
  if (::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    die("getsockname");
  }
  port_ = ntohs(address.sin_port);
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) die("pipe2");
  thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
  const char byte = 1;
  while (::write(stop_pipe_[1], &byte, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  for (std::thread& t : connections_) t.join();
  ::close(listener_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

void LoopbackServer::serve(const std::string& path, Page page) {
  std::lock_guard lock(mutex_);
  pages_[path] = std::move(page);
}

std::string LoopbackServer::url(std::string_view host, std::string_view path) const {
  return "http://" + std::string(host) + ":" + std::to_string(port_) + std::string(path);
}

std::vector<LoopbackServer::Seen> LoopbackServer::seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

void LoopbackServer::forget_seen() {
  std::lock_guard lock(mutex_);
  seen_.clear();
}

void LoopbackServer::run() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      die("poll");
    }
    if (fds[1].revents != 0) return;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // A thread per connection: the browser opens spare connections that may never carry a
    // request, and one of those must not hold up the others.
    connections_.emplace_back([this, connection] {
      answer(connection);
      ::close(connection);
    });
  }
}

void LoopbackServer::answer(int connection) {
  // Read the head, then as much body as Content-Length announces (bodies are not used; reading
  // them keeps the browser from seeing a reset).
  std::string data;
  std::size_t head_end = std::string::npos;
  char buffer[4096];
  // Waits for the peer; false when the server is stopping.
  const auto readable = [&] {
    for (;;) {
      pollfd fds[2] = {{connection, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
      const int r = ::poll(fds, 2, -1);
      if (r < 0 && errno == EINTR) continue;
      return r > 0 && fds[1].revents == 0;
    }
  };
  while (head_end == std::string::npos) {
    if (!readable()) return;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data.append(buffer, static_cast<std::size_t>(n));
    head_end = data.find("\r\n\r\n");
  }
  const std::string head = data.substr(0, head_end);
  const std::size_t length =
      std::strtoul(header_value(head, "Content-Length").c_str(), nullptr, 10);
  while (data.size() < head_end + 4 + length) {
    if (!readable()) return;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }

  const std::size_t sp1 = head.find(' ');
  const std::size_t sp2 = head.find(' ', sp1 + 1);
  Seen request{head.substr(0, sp1), head.substr(sp1 + 1, sp2 - sp1 - 1), header_value(head, "Host"),
               head};
  const std::string path = request.target.substr(0, request.target.find('?'));

  std::string status = "404 Not Found";
  Page page{"text/plain", "not found", {}};
  {
    std::lock_guard lock(mutex_);
    seen_.push_back(request);
    if (const auto it = pages_.find(path); it != pages_.end()) {
      status = "200 OK";
      page = it->second;
    }
  }
  std::string response = "HTTP/1.1 " + status + "\r\nContent-Type: " + page.content_type +
                         "\r\nContent-Length: " + std::to_string(page.body.size()) +
                         "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& [name, value] : page.headers) response += name + ": " + value + "\r\n";
  response += "\r\n";
  if (request.method != "HEAD") response += page.body;
  write_all(connection, response);
}

}  // namespace duvrel::browsertest
