// Prints the controls of the top-level window titled "Error" (class and text, one a line), so a
// test can read what a dialog says. Exit status 1 when there is no such window.
#include <windows.h>

#include <cstdio>
#include <string>

#include "shell/win32/text.h"

namespace {

using duvrel::shell::narrow;

BOOL CALLBACK print_control(HWND control, LPARAM) {
  wchar_t cls[128] = {};
  GetClassNameW(control, cls, 128);
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  std::printf("%s\t%s\n", narrow(cls).c_str(), narrow(text).c_str());
  return TRUE;
}

}  // namespace

int main() {
  HWND dialog = FindWindowW(nullptr, L"Error");
  if (dialog == nullptr) return 1;
  std::printf("owner\t%d\n", GetWindow(dialog, GW_OWNER) != nullptr ? 1 : 0);
  EnumChildWindows(dialog, print_control, 0);
  return 0;
}
