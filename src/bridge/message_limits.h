// How much of one call the bridge takes in. Every frame of every page has the bridge, a frame of
// a third party's included, so what one message can cost the host is bounded here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace duvrel::bridge {

// A posted message or endpoint body longer than this is refused before it is parsed.
inline constexpr std::size_t kMaxMessageBytes = std::size_t{16} << 20;
// A text that names the command key repeats at most this much of it.
inline constexpr std::size_t kMaxShownKeyBytes = 1024;

// The error a call gets when its message was too long to be read.
inline std::string message_too_large_text() {
  return "bridge: the call's message is larger than " + std::to_string(kMaxMessageBytes >> 20) +
         " MiB and was not read";
}

// The command key as a text names it: whole up to kMaxShownKeyBytes, else cut there (at the
// start of a UTF-8 character) and ended with "…".
std::string shown_command_key(std::string_view key);

}  // namespace duvrel::bridge
