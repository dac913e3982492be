// The Windows side of the relay, as the relay tests play it: a loopback listener and the
// connection's NUL-terminated messages.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "harness.h"

namespace duvrel::browsertest {

// A listening socket on 127.0.0.1 at a port of the system's choosing.
class Listener {
 public:
  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::uint16_t port() const { return port_; }

  // The next connection, or -1 when none comes within `timeout`.
  int accept(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// One connection: NUL-terminated messages, blocking writes. Owns the socket.
class Wire {
 public:
  explicit Wire(int fd) : fd_(fd) {}
  ~Wire() { close(); }
  Wire(const Wire&) = delete;
  Wire& operator=(const Wire&) = delete;
  void close();

  // Sends `message` and its terminator (a test failure if the peer is gone).
  void send(const std::string& message);
  // The next message, or nothing at end of stream or when none completes within `timeout`.
  std::optional<std::string> receive(std::chrono::milliseconds timeout = kPatience);
  // The reply to command `id`, passing over events and other replies.
  Json reply(int id);
  // Whether the peer closes its end within the patience (what arrives before is dropped).
  bool closed_by_peer();

 private:
  int fd_;
  std::string buffer_;
  std::size_t scanned_ = 0;  // bytes before this hold no terminator
};

}  // namespace duvrel::browsertest
