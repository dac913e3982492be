#include "shell/win32/dpi.h"

#include <shellscalingapi.h>

#include "shell/shell_constants.h"
#include "shell/win32/system_symbol.h"

namespace duvrel::shell {
namespace {

using SetProcessDpiAwarenessContextFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(PROCESS_DPI_AWARENESS);
using SetProcessDPIAwareFn = BOOL(WINAPI*)();
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

}  // namespace

DpiAwarenessStep make_process_dpi_aware() {
  if (auto set_context = system_symbol<SetProcessDpiAwarenessContextFn>(
          L"user32.dll", "SetProcessDpiAwarenessContext")) {
    if (set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
      return DpiAwarenessStep::per_monitor_v2;
    }
    // Builds before 1703 and Wine 8 reject v2 (error 87); v1 is the closest they offer.
    set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    return DpiAwarenessStep::per_monitor_v1;
  }
  if (auto set_awareness =
          system_symbol<SetProcessDpiAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
    set_awareness(PROCESS_PER_MONITOR_DPI_AWARE);
    return DpiAwarenessStep::shcore_per_monitor;
  }
  if (auto set_aware = system_symbol<SetProcessDPIAwareFn>(L"user32.dll", "SetProcessDPIAware")) {
    set_aware();
  }
  return DpiAwarenessStep::system_aware;
}

UINT monitor_dpi(HMONITOR monitor) {
  static const auto get_dpi = system_symbol<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0, y = 0;
  if (get_dpi == nullptr || monitor == nullptr ||
      FAILED(get_dpi(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0) {
    return kBaseDpi;
  }
  return x;
}

UINT window_dpi(HWND window) {
  static const auto get_dpi = system_symbol<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (get_dpi != nullptr) {
    if (UINT dpi = get_dpi(window); dpi != 0) return dpi;
  }
  return monitor_dpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

std::optional<RECT> adjust_for_dpi(RECT client, DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust_for =
      system_symbol<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT r = client;
  BOOL ok = adjust_for != nullptr ? adjust_for(&r, style, FALSE, ex_style, dpi)
                                  : AdjustWindowRectEx(&r, style, FALSE, ex_style);
  if (!ok) return std::nullopt;
  return r;
}

}  // namespace duvrel::shell
