#include "bridge/invoke_key_check.h"

#include <cstdio>
#include <string>

#include "bridge/protocol_texts.h"

namespace duvrel::bridge {

bool invoke_key_matches(std::string_view presented, std::string_view expected) {
  if (expected.empty()) return presented.empty();
  // Every presented byte is compared (against the expected key, cycled), and differences are
  // accumulated without branching on them.
  unsigned difference = presented.size() != expected.size() ? 1u : 0u;
  for (std::size_t i = 0; i < presented.size(); ++i) {
    difference |= static_cast<unsigned char>(presented[i]) ^
                  static_cast<unsigned char>(expected[i % expected.size()]);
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
