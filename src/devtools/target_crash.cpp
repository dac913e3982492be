#include "devtools/target_crash.h"

namespace duvrel::devtools {

std::optional<TargetCrash> read_target_crashed(const Json& params) {
  TargetCrash crash;
  crash.target_id = string_member(params, "targetId");
  if (crash.target_id.empty()) return std::nullopt;
  crash.status = string_member(params, "status");
  crash.exit_code = integer_member(params, "errorCode").value_or(0);
  if (crash.status == "killed") {
    crash.reason = ProcessEnd::terminated;
  } else if (crash.status == "crashed") {
    crash.reason = ProcessEnd::crashed;
  } else if (crash.status == "oom") {
    crash.reason = ProcessEnd::out_of_memory;
  } else if (crash.status == "failed to launch") {
    crash.reason = ProcessEnd::launch_failed;
  }
  return crash;
}

const char* process_end_text(ProcessEnd reason) {
  switch (reason) {
    case ProcessEnd::terminated:
      return "terminated";
    case ProcessEnd::crashed:
      return "crashed";
    case ProcessEnd::out_of_memory:
      return "out of memory";
    case ProcessEnd::launch_failed:
      return "failed to launch";
    case ProcessEnd::unexpected:
      break;
  }
  return "ended unexpectedly";
}

}  // namespace duvrel::devtools
