#include "common/z85.h"

namespace duvrel {

Result<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return make_error("Z85 input length must be a multiple of 4");
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                         (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char chunk[5];
    for (int d = 4; d >= 0; --d) {
      chunk[d] = kZ85Alphabet[word % 85];
      word /= 85;
    }
    out.append(chunk, 5);
  }
  return out;
}

}  // namespace duvrel
