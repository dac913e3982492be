// The Win32 base's look-up of optional system functions and its handle owners' out-parameters.
#include <gtest/gtest.h>

#include <windows.h>

#include "child_process.h"
#include "shell/win32/system_symbol.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::shell {
namespace {

using GetTickCount64Fn = ULONGLONG(WINAPI*)();

TEST(SystemSymbol, FindsExportsOnlyInSystemDlls) {
  struct Case {
    const wchar_t* dll;
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {L"kernel32.dll", "GetTickCount64", true},
      {L"kernel32.dll", "NoSuchExportAnywhere", false},
      // Not loaded by the test program: loaded from System32 on first use.
      {L"version.dll", "GetFileVersionInfoSizeW", true},
      {L"no-such-library-duvrel.dll", "Anything", false},
      // Beside the program, not in System32: never picked up from the program's folder.
      {L"icon_fixture_alpha.dll", "duvrel_fixture_marker", false},
  };
  ASSERT_NE(GetFileAttributesW(test::sibling_path(L"icon_fixture_alpha.dll").c_str()),
            INVALID_FILE_ATTRIBUTES);
  for (const Case& c : cases) {
    EXPECT_EQ(system_symbol<FARPROC>(c.dll, c.name) != nullptr, c.found) << c.name;
  }
  // ... though it has the export: found through its module, once loaded by its full path.
  const unique_hmodule beside(
      LoadLibraryExW(test::sibling_path(L"icon_fixture_alpha.dll").c_str(), nullptr, 0));
  ASSERT_TRUE(beside);
  EXPECT_NE(system_symbol<FARPROC>(beside.get(), "duvrel_fixture_marker"), nullptr);

  // Typed and callable; a null module has nothing.
  const auto tick = system_symbol<GetTickCount64Fn>(L"kernel32.dll", "GetTickCount64");
  ASSERT_NE(tick, nullptr);
  EXPECT_GT(tick(), 0u);
  EXPECT_EQ(system_symbol<GetTickCount64Fn>(HMODULE{}, "GetTickCount64"), nullptr);
}

// put() lets a call write its handle into the owner: the one held before is closed first, and
// the owner then owns what the call wrote.
TEST(UniqueHandle, PutReleasesTheHeldHandleThenTakesTheWrittenOne) {
  unique_kernel_handle owner(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(owner);
  const HANDLE old = owner.get();
  HANDLE* slot = owner.put();
  EXPECT_EQ(*slot, nullptr);
  EXPECT_FALSE(owner);
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(old, &flags));  // closed

  const unique_kernel_handle source(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), source.get(), GetCurrentProcess(), owner.put(),
                              0, FALSE, DUPLICATE_SAME_ACCESS));
  ASSERT_TRUE(owner);
  EXPECT_EQ(WaitForSingleObject(owner.get(), 0), WAIT_OBJECT_0);  // the same (signalled) event
}

}  // namespace
}  // namespace duvrel::shell
