// DPI awareness and scale factors. Every per-monitor API here is newer than the oldest Windows the
// program starts on, so each is looked up at run time with a fallback.
#pragma once

#include <windows.h>

#include <optional>

namespace duvrel::shell {

enum class DpiAwarenessStep {
  per_monitor_v2,      // SetProcessDpiAwarenessContext(PER_MONITOR_AWARE_V2), Windows 10 1703+
  per_monitor_v1,      // the same function with PER_MONITOR_AWARE (Wine 8 refuses v2)
  shcore_per_monitor,  // SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE), Windows 8.1+
  system_aware,        // SetProcessDPIAware, Vista+
};

// Makes the process DPI-aware, taking the first step of the chain whose function exists (and, for
// SetProcessDpiAwarenessContext, whose v2 call succeeds). Returns the step taken.
DpiAwarenessStep make_process_dpi_aware();

// A monitor's effective DPI (GetDpiForMonitor, MDT_EFFECTIVE_DPI); 96 when that function is
// missing (before Windows 8.1) or fails.
UINT monitor_dpi(HMONITOR monitor);

// The window's DPI: GetDpiForWindow (Windows 10 1607+), else its monitor's.
UINT window_dpi(HWND window);

// The outer rectangle for a client rectangle at a DPI: AdjustWindowRectExForDpi (Windows 10
// 1607+), else AdjustWindowRectEx, which uses the system DPI. Absent if the call fails.
std::optional<RECT> adjust_for_dpi(RECT client, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace duvrel::shell
