#include "runtime_config.h"

#include <windows.h>

#include <optional>

#include "net/url.h"
#include "webview2_runtime/objects/standin.h"
#include "wine_unix_name.h"

namespace duvrel::chromium_runtime {
namespace {

// Unix paths name the same file through Wine's Z: drive.
std::wstring windows_path(std::wstring path) {
  if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace

std::wstring unix_path(const std::wstring& path) {
  if (!path.empty() && path[0] == L'/') return path;
  return shell::widen(wine_unix_name(windows_path(path)));
}

namespace {

std::vector<ServedFolder> parse_served(const std::wstring& text) {
  std::vector<ServedFolder> served;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'|', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring pair = text.substr(start, end - start);
    if (const size_t eq = pair.find(L'='); eq != std::wstring::npos && eq > 0) {
      // Kept as the parser serialises it, so that requests compare with it exactly.
      auto url = net::Url::parse(shell::narrow(pair.substr(0, eq)));
      if (url && url->origin() != "null")
        served.push_back({url->origin(), unix_path(pair.substr(eq + 1))});
    }
    start = end + 1;
  }
  return served;
}

}  // namespace

const RuntimeConfig& runtime_config() {
  static const RuntimeConfig config = [] {
    RuntimeConfig c;
    if (auto v = standin::environment_variable(L"DUVREL_CHROMIUM_COMPANION"))
      c.companion = windows_path(*v);
    if (auto v = standin::environment_variable(L"DUVREL_CHROMIUM_SERVE"))
      c.served = parse_served(*v);
    if (auto v = standin::environment_variable(L"DUVREL_CHROMIUM_CONSOLE"))
      c.console_path = windows_path(*v);
    if (auto v = standin::environment_variable(L"DUVREL_CHROMIUM_CLOSE_ON"))
      c.close_on = shell::narrow(*v);
    if (auto v = standin::environment_variable(L"DUVREL_CHROMIUM_CRASH_ON"))
      c.crash_on = shell::narrow(*v);
    c.headed = standin::environment_variable(L"DUVREL_CHROMIUM_HEADED").has_value();
    c.browser_log = standin::environment_variable(L"DUVREL_CHROMIUM_BROWSER_LOG").has_value();
    if (auto v = standin::environment_variable(L"DUVREL_CHROMIUM_ZOOM_CONTROL"))
      c.zoom_control = *v != L"0";
    if (auto v = standin::environment_variable(L"DUVREL_CHROMIUM_BROWSER_ACCELERATORS"))
      c.browser_accelerators = *v != L"0";
    return c;
  }();
  return config;
}

}  // namespace duvrel::chromium_runtime
