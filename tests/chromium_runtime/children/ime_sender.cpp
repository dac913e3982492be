// Sends committed IME text to the Chromium-backed runtime's web view window of a running program,
// as an input method would with no input context holding it (Wine has no IME to hold one):
//   ime_sender chars CODEPOINTS...        WM_IME_CHAR for each UTF-16 unit
//   ime_sender composition CODEPOINTS...  the same inside a composition whose WM_IME_COMPOSITION
//                                         announces a result string
// CODEPOINTS are hexadecimal (e.g. 65E5 1F600), so no code page stands between the test and the
// text. Exit status 0 when the window was found and every message posted.
#include <windows.h>
// after windows.h
#include <imm.h>

#include <cwchar>
#include <string>

#include "webview2_runtime/chromium/screen_view.h"

namespace {

HWND found = nullptr;

BOOL CALLBACK find_child(HWND hwnd, LPARAM) {
  wchar_t name[64]{};
  GetClassNameW(hwnd, name, 64);
  if (std::wcscmp(name, duvrel::chromium_runtime::kScreenViewClass) == 0) {
    found = hwnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK find_top(HWND hwnd, LPARAM) {
  EnumChildWindows(hwnd, find_child, 0);
  return found == nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const bool composition = std::wcscmp(argv[1], L"composition") == 0;
  std::wstring text;
  for (int i = 2; i < argc; ++i) {
    const unsigned long cp = std::wcstoul(argv[i], nullptr, 16);
    if (cp >= 0x10000) {
      text.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
      text.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<wchar_t>(cp));
    }
  }
  EnumWindows(find_top, 0);
  if (found == nullptr) return 3;
  bool posted = true;
  if (composition) {
    posted &= PostMessageW(found, WM_IME_STARTCOMPOSITION, 0, 0) != FALSE;
    posted &= PostMessageW(found, WM_IME_COMPOSITION, text.back(),
                           GCS_RESULTSTR | GCS_RESULTREADSTR) != FALSE;
  }
  for (wchar_t unit : text) posted &= PostMessageW(found, WM_IME_CHAR, unit, 1) != FALSE;
  if (composition) posted &= PostMessageW(found, WM_IME_ENDCOMPOSITION, 0, 0) != FALSE;
  return posted ? 0 : 4;
}
