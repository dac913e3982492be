#include "bridge/invoke_key_check.h"

#include <cstdio>
#include <string>

#include "bridge/protocol_texts.h"

namespace duvrel::bridge {

bool invoke_key_matches(std::string_view presented, std::string_view expected) {
  // Only the lengths decide whether the bytes are compared at all, and the key's length is no
  // secret. A presented text of another length is compared with itself, so the time still
  // grows with it alone; differences are accumulated without branching on them.
  const bool same_length = presented.size() == expected.size();
  const std::string_view reference = same_length ? expected : presented;
  unsigned difference = same_length ? 0u : 1u;
  for (std::size_t i = 0; i < presented.size(); ++i) {
    difference |=
        static_cast<unsigned char>(presented[i]) ^ static_cast<unsigned char>(reference[i]);
  }
  // Launder through a volatile so the compiler cannot turn the loop into an early exit.
  volatile unsigned result = difference;
  return result == 0;
}

void report_wrong_invoke_key() {
  // One write, so the line cannot interleave with other output.
  std::string line(kWrongInvokeKeyLine);
  line.push_back('\n');
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace duvrel::bridge
