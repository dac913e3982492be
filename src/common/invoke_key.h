// The per-process key every bridge request must present: 16 random bytes, Z85-encoded.
#pragma once

#include <cstddef>
#include <string>

namespace duvrel {

inline constexpr std::size_t kInvokeKeyBytes = 16;
inline constexpr std::size_t kInvokeKeyLength = 20;

// Made once at start-up; a failing random source is fatal, since a guessable key would let any
// page talk to the bridge.
std::string make_invoke_key();

}  // namespace duvrel
