// The Windows side of the fail-fast path: what it tells Windows Error Reporting first.
#pragma once

#include <windows.h>

namespace duvrel::detail {

// WER_FAULT_REPORTING_NO_UI: Windows Error Reporting shows no dialog for this process's crashes.
// (werapi.h names the flag; mingw-w64's copy lacks it.)
inline constexpr DWORD kWerFaultReportingNoUi = 0x20;

// The call fail_fast makes with that flag: WerSetFlags (a test's through test_hooks()).
using WerFlagsSetter = HRESULT(WINAPI*)(DWORD flags);

}  // namespace duvrel::detail
