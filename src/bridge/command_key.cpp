#include "bridge/command_key.h"

#include "bridge/message_limits.h"

namespace duvrel::bridge {

CommandKey parse_command_key(std::string_view key) {
  CommandKey parsed;
  if (key.substr(0, kPluginPrefix.size()) != kPluginPrefix) return parsed;
  parsed.group_command = true;
  const std::string_view rest = key.substr(kPluginPrefix.size());
  const std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos) {
    parsed.group = rest;
    return parsed;
  }
  parsed.group = rest.substr(0, bar);
  const std::string_view after = rest.substr(bar + 1);
  parsed.command = after.substr(0, after.find('|'));
  return parsed;
}

std::string shown_command_key(std::string_view key) {
  if (key.size() <= kMaxShownKeyBytes) return std::string(key);
  std::size_t cut = kMaxShownKeyBytes;
  while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
  return std::string(key.substr(0, cut)) + "\u2026";
}

}  // namespace duvrel::bridge
