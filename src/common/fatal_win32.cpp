#include <windows.h>

#include <string>

#include "common/fatal.h"

namespace duvrel::detail {

void fail_fast() noexcept {
  // FAST_FAIL_FATAL_APP_EXIT (7) through the fail-fast interrupt: the process ends at once with
  // STATUS_STACK_BUFFER_OVERRUN, no handlers run. mingw-w64 10 has no __fastfail intrinsic.
  asm volatile("int $0x29" ::"c"(7));
  __builtin_unreachable();
}

std::string os_thread_label() { return "<unnamed " + std::to_string(GetCurrentThreadId()) + '>'; }

}  // namespace duvrel::detail
