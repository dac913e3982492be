#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "shell/win32/text.h"

namespace duvrel::shell {
namespace {

TEST(Win32Text, Utf16ConversionRoundTripsAndRepairsInvalidSequences) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  const Case cases[] = {
      {"", L""},
      {"plain", L"plain"},
      {"caf\xC3\xA9", L"caf\u00E9"},
      {"\xF0\x9F\x93\x9A", L"\U0001F4DA"},  // outside the basic plane: a surrogate pair
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(widen(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(narrow(c.utf16), c.utf8) << c.utf8;
  }
  EXPECT_EQ(widen("a\xFF"
                  "b"),
            L"a\uFFFDb");
  EXPECT_EQ(narrow(std::wstring(L"a") + wchar_t(0xD800) + L"b"),
            "a\xEF\xBF\xBD"
            "b");
  // A string a call handed over may be null.
  EXPECT_EQ(narrow(static_cast<const wchar_t*>(nullptr)), "");
  EXPECT_EQ(narrow(L"caf\u00E9"), "caf\xC3\xA9");
}

TEST(Win32Text, CodesInWords) {
  const std::string denied = system_message(ERROR_ACCESS_DENIED);
  ASSERT_FALSE(denied.empty());
  EXPECT_EQ(denied.find_first_of("\r\n"), std::string::npos) << denied;
  std::string without_stop = denied;
  while (!without_stop.empty() && without_stop.back() == '.') without_stop.pop_back();
  EXPECT_EQ(os_error_text(ERROR_ACCESS_DENIED), without_stop + " (os error 5)");
  EXPECT_EQ(hresult_text(E_ACCESSDENIED), system_message(static_cast<DWORD>(E_ACCESSDENIED)));

  // Codes the system has no words for still say which code it was.
  EXPECT_EQ(system_message(0x2FFFFFFF), "");
  EXPECT_EQ(os_error_text(0x2FFFFFFF), "(os error 805306367)");
  EXPECT_EQ(hresult_code(E_OUTOFMEMORY), "0x8007000E");
  EXPECT_EQ(hresult_text(static_cast<HRESULT>(0x8FFF1234)), "Unknown error 0x8FFF1234");
}

TEST(Win32Text, ErrorsKeepTheirCodeThroughContext) {
  const Error hr = in_context("runtime error: ", hresult_error("step: ", E_OUTOFMEMORY));
  EXPECT_EQ(hr.message, "runtime error: step: " + hresult_text(E_OUTOFMEMORY));
  ASSERT_TRUE(hr.code);
  EXPECT_EQ(hr.code->kind, SystemCode::Kind::hresult);
  EXPECT_EQ(hr.code->value, 0x8007000Eu);

  const Error os = os_error("", ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(os.message, os_error_text(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(os.code);
  EXPECT_EQ(os.code->kind, SystemCode::Kind::os_error);
  EXPECT_EQ(os.code->value, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));

  EXPECT_FALSE(make_error("plain").code);
}

}  // namespace
}  // namespace duvrel::shell
