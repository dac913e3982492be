// duvrel-devhost run as a child process, both of its outputs read as they come.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace duvrel::browsertest {

struct Devhost {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  std::string stdout_text;
  std::string stderr_text;

  // Starts `exe` with `args`.
  Devhost(const std::string& exe, const std::vector<std::string>& args);
#ifdef DUVREL_DEVHOST_EXE
  // The tree's duvrel-devhost (tests are built knowing where it is).
  explicit Devhost(const std::vector<std::string>& args) : Devhost(DUVREL_DEVHOST_EXE, args) {}
#endif
  // Ends it (SIGTERM) if it still runs.
  ~Devhost();
  Devhost(const Devhost&) = delete;
  Devhost& operator=(const Devhost&) = delete;

  // Reads both outputs until standard output holds `count` copies of `line` (or end or timeout).
  bool read_until(std::string_view line, int count, std::chrono::milliseconds timeout);
  // The rest of both outputs, once the program has ended.
  void read_to_end();

  static int occurrences(const std::string& text, std::string_view what);
};

}  // namespace duvrel::browsertest
