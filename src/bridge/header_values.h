// Checks on header values that pages send.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace duvrel::bridge {

// True when every byte is a tab or in ' '..'~' (what the bridge accepts as a header "string").
bool is_visible_ascii(std::string_view value);

// An unsigned 32-bit decimal number with an optional leading '+'; nothing else (no sign alone,
// no '-', no spaces, no overflow).
std::optional<std::uint32_t> parse_u32_decimal(std::string_view text);

}  // namespace duvrel::bridge
