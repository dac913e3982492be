#include "shell/offline_probe.h"

#include <cstdio>

namespace duvrel::shell {
namespace {

// The outcomes are kept on a property of the document's window that nothing enumerates.
constexpr std::string_view kSlot = "__duvrelOfflineProbe";
constexpr std::string_view kOnlineSuffix = ",online";

// A JavaScript string literal for `text`: anything but plain URL characters as \u escapes, so no
// quote, line break or script end can get through.
std::string js_string(std::string_view text) {
  constexpr std::string_view kPlain = "-._~:/?#[]@!$&()*+,;=%";
  std::string out = "\"";
  for (unsigned char c : text) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (alnum || (c < 0x80 && kPlain.find(static_cast<char>(c)) != std::string_view::npos)) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string probe_start_script(const OfflineProbe& probe) {
  const std::string id = std::to_string(probe.id);
  const std::string slot(kSlot);
  return "(() => {\n"
         "  let box = window." +
         slot +
         ";\n"
         "  if (!box) {\n"
         "    box = { results: new Map(), online: 0 };\n"
         "    Object.defineProperty(window, '" +
         slot +
         "', { value: box });\n"
         "    window.addEventListener('online', () => { box.online += 1; });\n"
         "  }\n"
         "  box.results.set(" +
         id +
         ", 'pending');\n"
         "  fetch(" +
         js_string(probe.address) +
         ", { mode: 'no-cors', cache: 'no-store', "
         "credentials: 'include', redirect: 'follow' })\n"
         "    .then(() => box.results.set(" +
         id +
         ", 'reached'),\n"
         "          () => box.results.set(" +
         id +
         ", 'failed'));\n"
         "  return 'started';\n"
         "})()";
}

std::string probe_read_script(std::uint64_t id) {
  const std::string n = std::to_string(id);
  const std::string slot(kSlot);
  return "(() => {\n"
         "  const box = window." +
         slot +
         ";\n"
         "  if (!box) return 'failed';\n"
         "  const outcome = box.results.get(" +
         n +
         ") || 'failed';\n"
         "  if (outcome !== 'pending') box.results.delete(" +
         n +
         ");\n"
         "  const online = box.online > 0;\n"
         "  box.online = 0;\n"
         "  return online ? outcome + '" +
         std::string(kOnlineSuffix) +
         "' : outcome;\n"
         "})()";
}

ProbeReading read_probe_answer(std::string_view value) {
  ProbeReading reading;
  if (value.size() >= kOnlineSuffix.size() &&
      value.substr(value.size() - kOnlineSuffix.size()) == kOnlineSuffix) {
    reading.online_event = true;
    value.remove_suffix(kOnlineSuffix.size());
  }
  if (value == "pending") {
    reading.outcome = ProbeReading::Outcome::pending;
  } else if (value == "reached") {
    reading.outcome = ProbeReading::Outcome::reached;
  } else {
    reading.outcome = ProbeReading::Outcome::failed;
    if (value != "failed") reading.online_event = false;  // not the script's answer at all
  }
  return reading;
}

ProbeReading read_probe_json(std::string_view json) {
  // The script's answers need no escapes: anything with one is not one of them.
  if (json.size() < 2 || json.front() != '"' || json.back() != '"' ||
      json.find('\\') != std::string_view::npos) {
    return ProbeReading{};
  }
  return read_probe_answer(json.substr(1, json.size() - 2));
}

}  // namespace duvrel::shell
