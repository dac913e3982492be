// The events the event loop delivers to the application's run-event callback.
#pragma once

#include <functional>
#include <optional>

namespace duvrel::shell {

enum class RunEventKind { ready, exit_requested, exit };

class RunEvent {
 public:
  RunEvent(RunEventKind kind, std::optional<int> exit_code = std::nullopt)
      : kind_(kind), exit_code_(exit_code) {}

  RunEventKind kind() const { return kind_; }
  // The code an exit was requested with, if any.
  const std::optional<int>& exit_code() const { return exit_code_; }

  // Keeps the loop running; only an exit request can be prevented.
  void prevent_exit() {
    if (kind_ == RunEventKind::exit_requested) prevented_ = true;
  }
  bool exit_prevented() const { return prevented_; }

 private:
  RunEventKind kind_;
  std::optional<int> exit_code_;
  bool prevented_ = false;
};

using RunEventHandler = std::function<void(RunEvent&)>;

}  // namespace duvrel::shell
