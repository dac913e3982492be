#include "common/fatal_win32.h"

#include <string>

#include "common/fatal.h"
#include "common/test_hooks.h"
#include "shell/win32/system_symbol.h"

namespace duvrel::detail {
namespace {

// kernel32's WerSetFlags (Vista and later), looked up when needed: mingw-w64's werapi.h does not
// compile on its own.
HRESULT WINAPI set_wer_flags(DWORD flags) {
  const auto set = shell::system_symbol<WerFlagsSetter>(L"kernel32.dll", "WerSetFlags");
  return set != nullptr ? set(flags) : E_NOTIMPL;
}

}  // namespace

void fail_fast() noexcept {
  // A fatal failure ends without a dialog: fail-fast goes straight to Windows Error Reporting,
  // which would otherwise offer its "stopped working" window. Its result does not matter: the
  // process ends either way.
  const WerFlagsSetter set_flags =
      test_hooks().set_wer_flags != nullptr ? test_hooks().set_wer_flags : &set_wer_flags;
  (void)set_flags(kWerFaultReportingNoUi);
  // FAST_FAIL_FATAL_APP_EXIT (7) through the fail-fast interrupt: the process ends at once with
  // STATUS_STACK_BUFFER_OVERRUN, no handlers run. mingw-w64 10 has no __fastfail intrinsic.
  asm volatile("int $0x29" ::"c"(7));
  __builtin_unreachable();
}

std::string os_thread_label() { return "<unnamed " + std::to_string(GetCurrentThreadId()) + '>'; }

}  // namespace duvrel::detail
