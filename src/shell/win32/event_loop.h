// The event loop of the main thread: DPI awareness, a hidden message window
// that runs work posted from other threads, the window list, and the run events.
// There is no timer thread: nothing in the program waits with a timeout, so nothing must wake it.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "shell/run_event.h"
#include "shell/win32/dpi.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::shell {

class MainWindow;

class EventLoop {
 public:
  // Creates the loop on the process's main thread (anywhere else is fatal): makes the process
  // DPI-aware and creates the hidden message window. The COM apartment is the web view's to enter,
  // after the window has shown.
  static Result<std::unique_ptr<EventLoop>> create();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Runs until an exit is requested and not prevented; returns the exit code. `on_start` runs at
  // the loop's first event, before ready is delivered to `on_event`. After exit is delivered the
  // loop destroys what is left of its windows and its message window.
  int run(const std::function<void()>& on_start, RunEventHandler on_event);

  // Takes a window into the window list; when the last window is destroyed, the loop raises exit
  // requested (with no exit code).
  void add_window(std::unique_ptr<MainWindow> window);
  std::size_t window_count() const { return windows_.size(); }

  // Raises exit requested with `code` (main thread only; other threads post it).
  void request_exit(std::optional<int> code);

  DpiAwarenessStep dpi_awareness() const { return dpi_step_; }

 private:
  explicit EventLoop(DpiAwarenessStep step);
  static LRESULT CALLBACK message_window_proc(HWND, UINT, WPARAM, LPARAM);
  void on_window_destroyed(MainWindow* window);

  DpiAwarenessStep dpi_step_;
  unique_hwnd message_window_;
  std::vector<std::unique_ptr<MainWindow>> windows_;
  RunEventHandler on_event_;
  std::optional<int> exit_code_;
};

// Runs `work` on the main thread, from the loop, in the order posted. Safe from any thread and at
// any time: with no loop running (before it is created or after it has ended) the work is dropped
// and false comes back. Work that throws is fatal.
bool post_to_main(std::function<void()> work);

}  // namespace duvrel::shell
