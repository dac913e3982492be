// The dialogs through the test hooks: the missing-runtime dialog's link opens the download page,
// without a task dialog the same text still reaches the user, and the not-responding question
// reads its answer from either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_hooks.h"
#include "shell/win32/webview2/missing_runtime.h"
#include "shell/win32/webview2/recovery_dialogs.h"

namespace duvrel::shell::webview2 {
namespace {

struct Seen {
  std::vector<std::wstring> opened;
  std::vector<std::wstring> boxes;
  std::wstring box_title;
  UINT box_type = 0;
  std::wstring dialog_content;
  DWORD dialog_flags = 0;
  HRESULT dialog_result = S_OK;
  int dialog_button = IDOK;  // what the task dialog returns
  int box_answer = IDOK;     // what the message box returns
};
Seen seen;

HRESULT WINAPI clicking_dialog(const TASKDIALOGCONFIG* config, int* button, int*, BOOL*) {
  seen.dialog_content = config->pszContent;
  seen.dialog_flags = config->dwFlags;
  // The user clicks the link, as the dialog reports it: the href as lParam.
  config->pfCallback(nullptr, TDN_HYPERLINK_CLICKED, 0,
                     reinterpret_cast<LPARAM>(std::wstring(kRuntimeDownloadUrl).c_str()),
                     config->lpCallbackData);
  if (button != nullptr) *button = seen.dialog_button;
  return seen.dialog_result;
}

int WINAPI recording_box(HWND, LPCWSTR text, LPCWSTR title, UINT type) {
  seen.boxes.emplace_back(text);
  seen.box_title = title;
  seen.box_type = type;
  return seen.box_answer;
}

void recording_open(LPCWSTR url) { seen.opened.emplace_back(url); }

class MissingRuntimeDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = test_hooks();
    seen = Seen{};
    test_hooks().message_box = recording_box;
    test_hooks().open_link = recording_open;
  }
  void TearDown() override { test_hooks() = saved_; }

  TestHooks saved_;
};

const std::wstring kLink = std::wstring(kRuntimeDownloadUrl);

TEST_F(MissingRuntimeDialog, TheLinkOpensTheDownloadPage) {
  test_hooks().find_task_dialog = [] { return TestHooks::TaskDialogFn{clicking_dialog}; };
  show_missing_runtime_dialog();
  EXPECT_NE(seen.dialog_flags & TDF_ENABLE_HYPERLINKS, 0u);
  EXPECT_NE(seen.dialog_content.find(L"<a href=\"" + kLink + L"\">" + kLink + L"</a>"),
            std::wstring::npos);
  EXPECT_EQ(seen.opened, std::vector<std::wstring>{kLink});
  EXPECT_TRUE(seen.boxes.empty());
}

TEST_F(MissingRuntimeDialog, WithoutATaskDialogAMessageBoxSaysTheSameWithThePlainAddress) {
  for (const bool found_but_failing : {false, true}) {
    SCOPED_TRACE(found_but_failing ? "task dialog fails" : "no task dialog");
    seen = Seen{};
    seen.dialog_result = E_FAIL;
    test_hooks().find_task_dialog = found_but_failing
                                        ? +[] { return TestHooks::TaskDialogFn{clicking_dialog}; }
                                        : +[] { return TestHooks::TaskDialogFn{}; };
    show_missing_runtime_dialog();
    ASSERT_EQ(seen.boxes.size(), 1u);
    EXPECT_EQ(seen.box_title, L"Error");
    EXPECT_EQ(seen.box_type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_NE(seen.boxes[0].find(L"Could not find the WebView2 Runtime."), std::wstring::npos);
    EXPECT_NE(seen.boxes[0].find(L"download it from " + kLink), std::wstring::npos);
    EXPECT_EQ(seen.boxes[0].find(L"<a"), std::wstring::npos);
  }
}

TEST_F(MissingRuntimeDialog, ARuntimeTooOldChangesOnlyTheFirstLine) {
  test_hooks().find_task_dialog = [] { return TestHooks::TaskDialogFn{clicking_dialog}; };
  show_missing_runtime_dialog();
  const std::wstring missing = seen.dialog_content;
  seen = Seen{};
  show_missing_runtime_dialog(std::wstring(L"144.0.3719.115"));
  const std::wstring old = seen.dialog_content;
  const std::wstring first =
      L"The WebView2 Runtime on this computer (144.0.3719.115) is older than Duvrel needs "
      L"(145.0.3800.47).";
  ASSERT_EQ(old.substr(0, old.find(L'\n')), first) << old;
  // The download link and the other-account note as they are without a runtime.
  EXPECT_EQ(old.substr(old.find(L'\n')), missing.substr(missing.find(L'\n')));
  EXPECT_NE(old.find(L"other user account"), std::wstring::npos);
}

// The not-responding question goes through the same dialog: its Reload button, or Yes in the
// message box shown without a task dialog, reloads; anything else waits.
TEST_F(MissingRuntimeDialog, TheHangQuestionReloadsOnReloadOrYesAndWaitsOtherwise) {
  struct Case {
    bool task_dialog;
    int button;
    HangAnswer expected;
  };
  const Case cases[] = {
      {true, 101, HangAnswer::reload},     // the Reload button
      {true, 100, HangAnswer::wait},       // the Wait button
      {true, IDCANCEL, HangAnswer::wait},  // cancelled, or closed when the page answered
      {false, IDYES, HangAnswer::reload}, {false, IDNO, HangAnswer::wait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + (c.task_dialog ? " task dialog" : " message box"));
    seen = Seen{};
    test_hooks().find_task_dialog = c.task_dialog
                                        ? +[] { return TestHooks::TaskDialogFn{clicking_dialog}; }
                                        : +[] { return TestHooks::TaskDialogFn{}; };
    (c.task_dialog ? seen.dialog_button : seen.box_answer) = c.button;
    EXPECT_EQ(ask_about_hang(nullptr, L"Duvrel", [](HWND) {}), c.expected);
    EXPECT_EQ(seen.boxes.size(), c.task_dialog ? 0u : 1u);
    if (!c.task_dialog) {
      EXPECT_EQ(seen.box_title, L"Duvrel");
      EXPECT_EQ(seen.box_type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    }
  }
}

}  // namespace
}  // namespace duvrel::shell::webview2
