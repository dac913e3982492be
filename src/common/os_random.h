// The operating system's cryptographic random source. Never backed by a non-cryptographic
// generator: when the OS source fails the caller gets an error, not weaker bytes.
#pragma once

#include <cstdint>
#include <span>

#include "common/result.h"

namespace duvrel {

Result<Unit> os_random_fill(std::span<std::uint8_t> out);

}  // namespace duvrel
