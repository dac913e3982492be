#include "common/invoke_key.h"

#include <array>
#include <cstdint>

#include "common/fatal.h"
#include "common/os_random.h"
#include "common/z85.h"

namespace duvrel {

std::string make_invoke_key() {
  std::array<std::uint8_t, kInvokeKeyBytes> bytes{};
  if (auto filled = os_random_fill(bytes); !filled) fatal(filled.error().message);
  auto key = z85_encode(bytes);
  if (!key) fatal(key.error().message);
  return std::move(key).value();
}

}  // namespace duvrel
