#include <cstdlib>
#include <sstream>
#include <thread>

#include "common/fatal.h"

namespace duvrel::detail {

void fail_fast() noexcept { std::abort(); }

std::string os_thread_label() {
  std::ostringstream out;
  out << "<unnamed " << std::this_thread::get_id() << '>';
  return out.str();
}

}  // namespace duvrel::detail
