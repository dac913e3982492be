// The probe the offline policy asks for, as scripts a host runs in the offline document: one
// starts a request for the failed address through the web view's own network stack (its proxy,
// sign-in and certificates), the next ones read how it went. Engines run a script and give its
// value back at once, so the request's outcome is kept in the document until it is read.
//
// The request is `no-cors` (an opaque answer is enough: something answered) and `no-store`. A
// reading is only ever a hint: whatever a document answers, the policy navigates to the address it
// remembered and nowhere else, at most once per probe it started.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/offline_policy.h"

namespace duvrel::shell {

// Starts `probe`; its value is "started". Also makes the document count its `online` events.
std::string probe_start_script(const OfflineProbe& probe);
// Reads probe `id`: a text that read_probe_answer understands.
std::string probe_read_script(std::uint64_t id);

struct ProbeReading {
  enum class Outcome { pending, reached, failed } outcome = Outcome::failed;
  bool online_event = false;  // the document saw `online` since the last reading
};
// `value`: the read script's value as a plain string. Anything else than what the script
// returns is a failed probe.
ProbeReading read_probe_answer(std::string_view value);
// The same from an engine's JSON text of the value (WebView2's ExecuteScript result).
ProbeReading read_probe_json(std::string_view json);

}  // namespace duvrel::shell
