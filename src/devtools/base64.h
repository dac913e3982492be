// Standard base64 (RFC 4648, with padding): the DevTools protocol carries request and response
// bodies this way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace duvrel::devtools {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Nothing for text that is not padded base64 of the standard alphabet.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace duvrel::devtools
