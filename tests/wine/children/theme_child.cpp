// Opens the main window with its title-bar DWM call recorded, and reports, one line each:
//   build <n>                 the OS build the shell read
//   created <light|dark>      the theme at creation
//   dwm <attribute> <value>   each DWM call
//   repaint                   each forced repaint of the title bar
//   event <light|dark>        each theme-changed event
// It then switches the user's app mode to the opposite of what it found and sends
// WM_SETTINGCHANGE, then asks again through the shell's own theme message without a change.
// The test that starts it restores the registry.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "assets/asset_table.h"
#include "common/test_hooks.h"
#include "manifest/manifest.h"
#include "shell/win32/main_window.h"
#include "shell/win32/theme.h"
#include "shell/win32/window_events.h"

namespace {

const char* name(duvrel::shell::Theme t) {
  return t == duvrel::shell::Theme::dark ? "dark" : "light";
}

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void set_apps_use_light_theme(DWORD value) {
  RegSetKeyValueW(HKEY_CURRENT_USER,
                  L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                  L"AppsUseLightTheme", REG_DWORD, &value, sizeof value);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace duvrel;
  _setmode(_fileno(stdout), _O_BINARY);  // "\n", not "\r\n"
  std::printf("build %u\n", static_cast<unsigned>(shell::read_theme_signals().os_build));
  test_hooks().set_dwm_attribute = [](HWND, DWORD attribute, BOOL value) {
    std::printf("dwm %lu %d\n", static_cast<unsigned long>(attribute), static_cast<int>(value));
    return S_OK;
  };
  test_hooks().repaint_title_bar = [](HWND) { std::printf("repaint\n"); };
  manifest::Manifest m = manifest::build_manifest(assets::AssetTable{});
  auto window = shell::MainWindow::create(m.windows.front(), m);
  if (!window) {
    std::printf("error %s\n", window.error().message.c_str());
    return 1;
  }
  HWND hwnd = window.value()->hwnd();
  const shell::Theme created = window.value()->theme();
  std::printf("created %s\n", name(created));
  shell::add_theme_listener(hwnd, [](shell::Theme t) { std::printf("event %s\n", name(t)); });

  set_apps_use_light_theme(created == shell::Theme::dark ? 1 : 0);
  SendMessageW(hwnd, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  shell::post_theme_refresh(hwnd);
  pump();
  std::printf("end %s\n", name(*shell::window_theme(hwnd)));
  std::fflush(stdout);
  return 0;
}
