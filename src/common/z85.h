// ZeroMQ's Z85 encoding (RFC 32/Z85): 4 bytes -> 5 printable characters.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/result.h"

namespace duvrel {

inline constexpr char kZ85Alphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Encodes whole 32-bit big-endian words; returns an error for input whose length is not a
// multiple of 4, as Z85 defines no padding.
Result<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace duvrel
