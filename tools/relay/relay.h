// The relay companion: the Linux half of the Chromium-backed WebView2 runtime. A Windows program
// cannot start the browser with the DevTools pipe, so it listens on loopback and starts us instead:
//
//   duvrel-relay --relay-connect 127.0.0.1:PORT [--headed] [--browser-log] [--device-scale S]
//                [--serve ORIGIN=DIR]...
//   with DUVREL_RELAY_TOKEN=<1 to 64 of [A-Za-z0-9]> in the environment, and optionally
//   DUVREL_RELAY_PROFILE=<folder>: the browser's profile, kept (a fresh one, removed at the end,
//   without it). A profile another companion holds is waited for up to 5 s (one whose program
//   has just ended lets go once its browser has), then refused with
//   {"relay":"failed","profileInUse":true,...}.
//
// We connect, send the token and a NUL, start the browser and send one message of our own,
// {"relay":"ready","browserPid":N} (or {"relay":"failed","error":"..."} and exit 1). After that
// NUL-terminated messages pass unread in both directions: socket to the browser's commands, the
// browser's events to the socket; only the runtime's requests for a served folder are answered
// here (served_folders.h). The socket closing, or SIGTERM/SIGINT, ends the browser and us
// (exit 0); the browser ending is told in one last message of ours,
// {"relay":"browserExited","exitCode":N} or {..., "signal":S} when a signal ended it (neither
// when it had not ended 2 s after closing its pipe), and then closes the socket (exit 1).
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "devhost/browser_process.h"

namespace duvrel::relay {

using devhost::LaunchOptions;

// The variable that carries the token: the environment, unlike the command line, is not readable
// by other local users.
inline constexpr char kRelayTokenVariable[] = "DUVREL_RELAY_TOKEN";
inline constexpr std::size_t kRelayTokenMaxLength = 64;
inline constexpr char kRelayProfileVariable[] = "DUVREL_RELAY_PROFILE";

// The port of "127.0.0.1:PORT". Nothing else is accepted, not even another way of writing it:
// the relay hands the browser to whoever is at the other end.
Result<std::uint16_t> parse_relay_address(std::string_view address);

// The token if `value` (the variable's value, null when unset) is a well-formed one.
Result<std::string> check_relay_token(const char* value);

struct RelaySetup {
  std::uint16_t port = 0;
  std::string token;
  LaunchOptions browser;
  std::vector<std::string> serve;  // ORIGIN=FOLDER
};

struct RelayCli {
  std::string address;  // as given; parse_relay_address checks it
  bool headed = false;  // the browser shows its window (it is headless by default)
  bool browser_log = false;
  bool help = false;
  // The browser's device scale ("1.5"), as the Windows side's screen has it; empty: the browser's
  // own (1). Checked to be a plain decimal number from 0.25 to 8.
  std::string device_scale;
  std::vector<std::string> serve;  // ORIGIN=FOLDER, checked when the relay opens them
};

// `args` without the program name.
Result<RelayCli> parse_relay_cli(const std::vector<std::string>& args);
std::string relay_usage();

// Runs the relay until one side ends; returns the exit status. `stop` is set by a signal handler;
// the handler must not restart system calls, so that a wait sees it at once.
int run_relay(const RelaySetup& setup, const volatile sig_atomic_t& stop);

}  // namespace duvrel::relay
