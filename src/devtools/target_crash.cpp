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

bool out_of_memory_line(std::string_view line) {
  // V8's heap or the process's address space, as the renderer logs it before it ends; and the
  // allocator's own words for a failed allocation.
  for (std::string_view words : {"V8 javascript OOM", "V8 process OOM", "Out of memory. size="}) {
    if (line.find(words) != std::string_view::npos) return true;
  }
  return false;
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
