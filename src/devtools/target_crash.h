// A renderer's end as DevTools tells it. The browser session hears Target.targetCrashed
// {targetId, status, errorCode} for every target whose renderer went (only while target
// discovery is on: Target.setDiscoverTargets); the target's own session hears
// Inspector.targetCrashed, with nothing in it, and Inspector.targetReloadedAfterCrash once a
// reload or navigation has brought it back. errorCode is what the process ended with: on Linux
// the signal number (9 after kill -9, 5 after Page.crash), not an exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devtools/json.h"

namespace duvrel::devtools {

enum class ProcessEnd {
  terminated,     // "killed": ended from outside
  crashed,        // "crashed"
  out_of_memory,  // "oom"
  launch_failed,  // "failed to launch"
  unexpected,     // anything else ("abnormal", "integrity failure", ...)
};

struct TargetCrash {
  std::string target_id;
  ProcessEnd reason = ProcessEnd::unexpected;
  std::int64_t exit_code = 0;
  std::string status;  // as the browser said it
};

// The crash a Target.targetCrashed event reports; nothing when it names no target.
std::optional<TargetCrash> read_target_crashed(const Json& params);

// Whether a line of the browser's log says a renderer ran out of memory. On Linux such a renderer
// ends like any crash (SIGTRAP, "crashed", errorCode 5): only its last log line tells, e.g.
// "...:ERROR:.../v8_oom.cc(49)] V8 javascript OOM (CALL_AND_RETRY_LAST)."
bool out_of_memory_line(std::string_view line);

// "terminated", "crashed", "out of memory", ...: for reports and logs.
const char* process_end_text(ProcessEnd reason);

}  // namespace duvrel::devtools
