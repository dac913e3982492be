// The Chromium process the development host drives: started with a fresh profile folder (or a
// kept one the caller names) and the
// DevTools pipe on its fds 3 (commands in) and 4 (replies and events out), in a process group of
// its own so that it and all its helpers can be ended together.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace duvrel::devhost {

struct LaunchOptions {
  std::string executable = "/usr/lib/chromium/chromium";
  bool headless = true;
  // The first page. Headed, it becomes an app window (no tab strip, address bar or menus).
  std::string first_url = "about:blank";
  std::vector<std::string> extra_args;
  // Keep the browser's own diagnostics on our standard error (they are dropped otherwise, so
  // that the host's output stays readable).
  bool browser_log = false;
  // The profile folder to use and keep (created when missing); empty: a fresh one, removed when
  // the browser ends.
  std::filesystem::path profile_dir;
  // Send them to a pipe instead, read from log_fd() (what a renderer says before it ends, e.g.
  // that it ran out of memory, is there only).
  bool log_pipe = false;
};

// The browser's command line for these options, without the executable.
std::vector<std::string> browser_arguments(const LaunchOptions& options,
                                           const std::filesystem::path& profile_dir);

class BrowserProcess {
 public:
  // Fails, leaving nothing behind, also when the executable cannot be run.
  static Result<std::unique_ptr<BrowserProcess>> launch(const LaunchOptions& options);
  // Ends the browser (see terminate) and removes its profile folder unless it was given.
  ~BrowserProcess();
  BrowserProcess(const BrowserProcess&) = delete;
  BrowserProcess& operator=(const BrowserProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Our ends of the pipe, non-blocking and close-on-exec.
  int command_fd() const { return command_fd_; }
  int event_fd() const { return event_fd_; }
  // The read end of the browser's standard error with LaunchOptions::log_pipe, else -1.
  int log_fd() const { return log_fd_; }

  // Closes our command end: the browser takes that as the order to quit.
  void close_commands();
  // Whether the process has ended (reaps it).
  bool has_exited();
  // How it ended, once has_exited() has seen it end: the exit status, or the signal that ended
  // it (0 when it exited).
  struct ExitStatus {
    int code = 0;
    int signal = 0;
  };
  std::optional<ExitStatus> exit_status() const { return exit_; }
  // Closes the command end, waits up to `grace` for the browser to quit, then kills its whole
  // process group. Idempotent.
  void terminate(std::chrono::milliseconds grace);

  const std::filesystem::path& profile_dir() const { return profile_dir_; }

 private:
  BrowserProcess() = default;

  pid_t pid_ = -1;
  bool reaped_ = false;
  std::optional<ExitStatus> exit_;
  int command_fd_ = -1;
  int event_fd_ = -1;
  int log_fd_ = -1;
  std::filesystem::path profile_dir_;
  bool keep_profile_ = false;
};

}  // namespace duvrel::devhost
