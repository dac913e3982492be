#include "devhost/recovery.h"

#include <csignal>

#include "devtools/target_crash.h"

namespace duvrel::devhost {
namespace {

shell::FailureReason failure_reason(devtools::ProcessEnd end) {
  switch (end) {
    case devtools::ProcessEnd::terminated:
      return shell::FailureReason::terminated;
    case devtools::ProcessEnd::crashed:
      return shell::FailureReason::crashed;
    case devtools::ProcessEnd::out_of_memory:
      return shell::FailureReason::out_of_memory;
    case devtools::ProcessEnd::launch_failed:
      return shell::FailureReason::launch_failed;
    case devtools::ProcessEnd::unexpected:
      break;
  }
  return shell::FailureReason::unexpected;
}

}  // namespace

std::optional<shell::ProcessFailure> page_renderer_failure(const devtools::Json& params,
                                                           std::string_view page_target) {
  const std::optional<devtools::TargetCrash> crash = devtools::read_target_crashed(params);
  if (!crash || crash->target_id != page_target) return std::nullopt;
  shell::ProcessFailure failure;
  failure.kind = shell::ProcessKind::render_exited;
  failure.reason = failure_reason(crash->reason);
  // The signal that ended it, as Chromium on Linux reports it.
  failure.exit_code = static_cast<int>(crash->exit_code);
  return failure;
}

shell::ProcessFailure browser_failure(std::optional<BrowserProcess::ExitStatus> exit) {
  shell::ProcessFailure failure;
  failure.kind = shell::ProcessKind::browser_exited;
  if (!exit) return failure;  // unexpected, no code
  if (exit->signal != 0) {
    failure.reason =
        exit->signal == SIGKILL ? shell::FailureReason::terminated : shell::FailureReason::crashed;
    failure.exit_code = exit->signal;
  } else {
    failure.reason =
        exit->code == 0 ? shell::FailureReason::normal_exit : shell::FailureReason::abnormal_exit;
    failure.exit_code = exit->code;
  }
  return failure;
}

std::string give_up_line(const shell::ProcessFailure& last) {
  return "duvrel-devhost: the page keeps failing, giving up: " + shell::describe_failure(last);
}

}  // namespace duvrel::devhost
