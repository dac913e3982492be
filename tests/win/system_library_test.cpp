// System functions the shell resolves when first used instead of importing them.
#include <gtest/gtest.h>

#include <windows.h>

#include "child_process.h"
#include "shell/win32/system_library.h"

namespace duvrel::shell {
namespace {

TEST(SystemLibrary, LoadsOnlyFromSystem32AndOnlyWithEveryExport) {
  struct Case {
    const char* what;
    HMODULE (*load)();
    bool found;
  };
  const Case cases[] = {
      {"comctl32 with its subclass functions",
       [] {
         return load_system_library(
             L"comctl32.dll", {"SetWindowSubclass", "DefSubclassProc", "RemoveWindowSubclass"});
       },
       true},
      {"shell32 with its two functions",
       [] {
         return load_system_library(L"shell32.dll", {"SHGetKnownFolderPath", "ShellExecuteW"});
       },
       true},
      {"shell32 with an export it lacks",
       [] {
         return load_system_library(L"shell32.dll", {"ShellExecuteW", "NoSuchExportAnywhere"});
       },
       false},
      {"a DLL that does not exist",
       [] { return load_system_library(L"no-such-library-duvrel.dll", {}); }, false},
      // Next to the test program, not in System32: never picked up from the program's folder.
      {"a DLL beside the program",
       [] { return load_system_library(L"icon_fixture_alpha.dll", {}); }, false},
  };
  ASSERT_NE(GetFileAttributesW(test::sibling_path(L"icon_fixture_alpha.dll").c_str()),
            INVALID_FILE_ATTRIBUTES);
  for (const Case& c : cases) EXPECT_EQ(c.load() != nullptr, c.found) << c.what;
}

LRESULT CALLBACK count_in_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) return 40;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK adding_subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR add) {
  const LRESULT below = subclass_functions()->call_next(hwnd, msg, wp, lp);
  return msg == WM_APP ? below + static_cast<LRESULT>(add) : below;
}

// The looked-up functions behave as the imported ones did: the subclass runs, passes the message
// on to the window's own procedure, and is gone once removed.
TEST(SystemLibrary, SubclassFunctionsSubclassAWindow) {
  const SubclassFunctions* subclass = subclass_functions();
  ASSERT_NE(subclass, nullptr);
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = count_in_window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DuvrelSystemLibraryTest";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(SendMessageW(hwnd, WM_APP, 0, 0), 40);
  ASSERT_TRUE(subclass->set(hwnd, adding_subclass, 1, 2));
  EXPECT_EQ(SendMessageW(hwnd, WM_APP, 0, 0), 42);
  ASSERT_TRUE(subclass->remove(hwnd, adding_subclass, 1));
  EXPECT_EQ(SendMessageW(hwnd, WM_APP, 0, 0), 40);
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace duvrel::shell
