#include "scale_watch.h"

#include <algorithm>
#include <vector>

#include "shell/shell_constants.h"
#include "shell/win32/dpi.h"

namespace duvrel::standin {
namespace {

// One hook per thread, shared by the thread's watches; the hook sees the messages sent to the
// thread's windows before their procedures do.
struct ThreadWatches {
  HHOOK hook = nullptr;
  std::vector<ScaleWatch*> watches;
};
thread_local ThreadWatches t_watches;

}  // namespace

double window_scale(HWND window) {
  return static_cast<double>(shell::window_dpi(window)) / shell::kBaseDpi;
}

ScaleWatch::ScaleWatch(HWND window, std::function<void(double)> changed)
    : top_(GetAncestor(window, GA_ROOT)), changed_(std::move(changed)) {
  if (t_watches.hook == nullptr) {
    t_watches.hook = SetWindowsHookExW(WH_CALLWNDPROC, hook, nullptr, GetCurrentThreadId());
  }
  t_watches.watches.push_back(this);
}

ScaleWatch::~ScaleWatch() {
  std::erase(t_watches.watches, this);
  if (t_watches.watches.empty() && t_watches.hook != nullptr) {
    UnhookWindowsHookEx(t_watches.hook);
    t_watches.hook = nullptr;
  }
}

LRESULT CALLBACK ScaleWatch::hook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (sent->message == WM_DPICHANGED && HIWORD(sent->wParam) != 0) {
      const double scale = static_cast<double>(HIWORD(sent->wParam)) / shell::kBaseDpi;
      // A copy: a watcher may end a watch while it runs.
      const std::vector<ScaleWatch*> current = t_watches.watches;
      for (ScaleWatch* watch : current) {
        if (watch->top_ == sent->hwnd &&
            std::find(t_watches.watches.begin(), t_watches.watches.end(), watch) !=
                t_watches.watches.end()) {
          watch->changed_(scale);
        }
      }
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace duvrel::standin
