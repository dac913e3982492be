// The runtime's line to Chromium. The browser runs on Linux; a Windows DLL cannot give it the
// DevTools pipe, so the runtime starts a Linux companion (duvrel-relay --relay-connect,
// tools/relay) that does, and talks to it over one loopback TCP connection:
//   1. the runtime listens on 127.0.0.1 (a free port) and starts the companion with that address
//      and a fresh random token in its environment (not on its command line, which other local
//      users can read), and there too the browser's profile folder (profile_folder.h);
//   2. the first connection that sends exactly that token and a NUL is the companion; nothing
//      else is accepted, and only one connection ever;
//   3. the companion starts Chromium (at the primary screen's scale) and says {"relay":"ready"} or
//   {"relay":"failed",...};
//   4. from then on both sides exchange NUL-terminated DevTools messages verbatim.
// Under Wine a Unix process's handle cannot be waited on, so the companion watches the socket:
// when this process ends, the socket closes and the companion ends the browser.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace duvrel::chromium_runtime {

class RelayLink {
 public:
  // Starts the companion for the profile `profile` (its Linux path) and waits for it and the
  // browser (blocking: call it off the UI thread). Null with `error` set when anything fails,
  // and `profile_in_use` when another browser holds the profile.
  static std::unique_ptr<RelayLink> open(const std::wstring& profile, std::string& error,
                                         bool& profile_in_use);
  ~RelayLink();
  RelayLink(const RelayLink&) = delete;
  RelayLink& operator=(const RelayLink&) = delete;

  // Starts the reading thread: every message, then `on_closed` once, all on that thread.
  void start_reading(std::function<void(std::string)> on_message, std::function<void()> on_closed);
  // Sends one message (any thread). False once the connection is gone.
  bool send(const std::string& message);
  unsigned long browser_pid() const { return browser_pid_; }
  // The device scale the browser was started with: the primary screen's.
  double browser_scale() const { return browser_scale_; }

 private:
  explicit RelayLink(SOCKET socket) : socket_(socket) {}
  void read_loop();

  SOCKET socket_;
  unsigned long browser_pid_ = 0;
  double browser_scale_ = 1.0;
  std::string pending_;  // bytes after the last complete message seen during the handshake
  std::mutex send_mutex_;
  std::atomic<bool> closed_{false};
  std::function<void(std::string)> on_message_;
  std::function<void()> on_closed_;
  std::thread reader_;
};

}  // namespace duvrel::chromium_runtime
