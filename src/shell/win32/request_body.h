// A web resource request's body as the bridge takes it: read only up to the bridge's limit for
// the address (EngineBridge::body_limit), so that a page cannot make the host hold a body of
// any size, and nothing at all where the bridge reads none.
#pragma once

#include <objidl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace duvrel::shell {

struct RequestBody {
  std::vector<std::uint8_t> bytes;
  // Set, with bytes empty, when the body was longer than the limit: its length as far as it was
  // counted (the stream's own size when it tells it, else limit + 1).
  std::optional<std::size_t> left_unread;
};

// Reads `stream` (null: no body). A stream that tells its size is read into a buffer of that
// size at once, with no regrowing copies; one over the limit is not read at all.
RequestBody read_request_body(IStream* stream, std::size_t limit);

}  // namespace duvrel::shell
