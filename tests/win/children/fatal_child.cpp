// Ends itself through fatal() so a test can watch the exit status and the report. With the
// argument "wer", the Error Reporting call of the fail-fast path goes through a recorder that
// makes the real call, reads the flags back and writes both to standard error.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "common/fatal.h"
#include "common/fatal_win32.h"
#include "common/test_hooks.h"
#include "shell/win32/system_symbol.h"

namespace {

template <class Fn>
Fn from_kernel32(const char* name) {
  return duvrel::shell::system_symbol<Fn>(L"kernel32.dll", name);
}

HRESULT WINAPI record_wer_flags(DWORD flags) {
  using WerGetFlagsFn = HRESULT(WINAPI*)(HANDLE, DWORD*);
  const auto set_flags = from_kernel32<duvrel::detail::WerFlagsSetter>("WerSetFlags");
  const auto get_flags = from_kernel32<WerGetFlagsFn>("WerGetFlags");
  const HRESULT set = set_flags != nullptr ? set_flags(flags) : E_NOTIMPL;
  DWORD now = 0;
  const HRESULT got = get_flags != nullptr ? get_flags(GetCurrentProcess(), &now) : E_NOTIMPL;
  std::fprintf(stderr, "wer set 0x%lx hr 0x%08lx; get hr 0x%08lx flags 0x%lx\n",
               static_cast<unsigned long>(flags), static_cast<unsigned long>(set),
               static_cast<unsigned long>(got), static_cast<unsigned long>(now));
  std::fflush(stderr);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "wer") == 0)
    duvrel::test_hooks().set_wer_flags = &record_wer_flags;
  duvrel::set_current_thread_name("fatal child");
  duvrel::fatal("forced failure for the test");
}
