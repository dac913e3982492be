// Start-up and the end of the process, through child programs: the shell's start-up with a
// swapped step (shell_run_child), the title-bar theme with a dark app mode (theme_child), and the
// program's version resource.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "child_process.h"
#include "manifest/constants.h"
#include "manifest/manifest.h"
#include "shell/win32/app.h"
#include "shell_test_support.h"

namespace duvrel {
namespace {

constexpr DWORD kFailFastStatus = 0xC0000409;  // STATUS_STACK_BUFFER_OVERRUN

bool contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

TEST(Startup, ClosingTheWindowFromOutsideEndsWithZeroWhateverTheArguments) {
  for (const wchar_t* args : {L"run", L"run --flag value \"two words\" C:\\some\\file.txt /x"}) {
    test::LaunchedProcess child(test::sibling_path(L"shell_run_child.exe"), args);
    ASSERT_TRUE(child.started());
    HWND window = child.wait_for_window(L"DuvrelWindow");
    ASSERT_NE(window, nullptr) << child.output();
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    EXPECT_STREQ(title, L"Duvrel");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 820);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(child.wait_exit(), 0u)
        << std::hex << "args: " << std::string(args, args + wcslen(args));
    EXPECT_EQ(child.output(), "");  // no report, no log
  }
}

TEST(Startup, FailuresEndByFailFastWithTheirReport) {
  struct Case {
    const wchar_t* mode;
    std::vector<std::string> report;
  };
  const Case cases[] = {
      {L"plugins",
       {"thread 'main'",
        "error while running Duvrel: plugin path failed to initialise: forced by the test"}},
      {L"window", {"thread 'main'", "Failed to setup app: runtime error: "}},
      {L"webview", {"thread 'main'", "Failed to setup app: WebView2 error: forced by the test"}},
      {L"loop-thread", {"the event loop must be created on the process's main thread"}},
  };
  for (const Case& c : cases) {
    const std::string mode(c.mode, c.mode + wcslen(c.mode));
    test::ChildResult r = test::run_child(test::sibling_path(L"shell_run_child.exe"), c.mode);
    EXPECT_EQ(r.exit_code, kFailFastStatus) << mode << std::hex << " status " << r.exit_code;
    EXPECT_TRUE(contains(r.stderr_text, "duvrel: fatal error")) << mode << ": " << r.stderr_text;
    for (const std::string& part : c.report) {
      EXPECT_TRUE(contains(r.stderr_text, part)) << mode << ": " << r.stderr_text;
    }
  }
}

// Registry values of the Wine prefix, put back as they were when the test ends.
class RegistryValue {
 public:
  RegistryValue(HKEY root, std::wstring key, std::wstring name)
      : root_(root), key_(std::move(key)), name_(std::move(name)) {
    DWORD size = sizeof(saved_);
    had_ = RegGetValueW(root_, key_.c_str(), name_.c_str(), RRF_RT_ANY, &type_, saved_, &size) ==
           ERROR_SUCCESS;
    size_ = size;
  }
  ~RegistryValue() {
    if (had_) {
      RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), type_, saved_, size_);
    } else {
      RegDeleteKeyValueW(root_, key_.c_str(), name_.c_str());
    }
  }
  void set_dword(DWORD value) {
    RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), REG_DWORD, &value, sizeof value);
  }
  void set_string(const std::wstring& value) {
    RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY root_;
  std::wstring key_, name_;
  bool had_ = false;
  DWORD type_ = 0, size_ = 0;
  BYTE saved_[512] = {};
};

TEST(Startup, DarkAppModeGivesADarkTitleBarAndSwitchesBack) {
  // The child runs as Windows 10 (Wine's per-program version setting) with the user's app mode
  // dark; the shell reads both from the OS as it would in the program.
  RegistryValue version(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\theme_child.exe",
                        L"Version");
  version.set_string(L"win10");
  RegistryValue app_mode(HKEY_CURRENT_USER,
                         L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                         L"AppsUseLightTheme");
  app_mode.set_dword(0);

  test::ChildResult r = test::run_child(test::sibling_path(L"theme_child.exe"));
  EXPECT_EQ(r.exit_code, 0u) << r.stderr_text;
  ASSERT_TRUE(contains(r.stderr_text, "build ")) << r.stderr_text;
  const unsigned build =
      static_cast<unsigned>(std::stoul(r.stderr_text.substr(r.stderr_text.find("build ") + 6)));
  // Wine 8's "win10" is build 18362, which still numbers the attribute 19; 20 from build 18986.
  ASSERT_GE(build, 17763u) << r.stderr_text;
  const std::string attribute = build >= 18986 ? "20" : "19";
  // Dark at creation, before the window shows (so no repaint); after the switch to light and
  // WM_SETTINGCHANGE, the shown window's bar is set light and repainted at once, then one
  // theme-changed event follows; the shell's own refresh with nothing changed adds nothing.
  EXPECT_EQ(r.stderr_text.substr(r.stderr_text.find('\n') + 1), "dwm " + attribute +
                                                                    " 1\n"
                                                                    "created dark\n"
                                                                    "dwm " +
                                                                    attribute +
                                                                    " 0\n"
                                                                    "repaint\n"
                                                                    "event light\n"
                                                                    "end light\n");
}

TEST(Startup, OnlyAFixedRuntimeSetsTheBrowserFolderVariable) {
  constexpr const wchar_t* kVariable = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
  auto read = [&]() -> std::wstring {
    wchar_t value[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(kVariable, value, MAX_PATH);
    return n == 0 ? L"<unset>" : std::wstring(value, n);
  };
  manifest::Manifest m = manifest::build_manifest(assets::AssetTable{});
  ASSERT_FALSE(m.bundle.webview_install_mode.is_fixed_runtime());

  // The program's install mode leaves the user's environment alone, set or not.
  SetEnvironmentVariableW(kVariable, L"C:\\users\\choice");
  shell::apply_webview_install_mode(m);
  EXPECT_EQ(read(), L"C:\\users\\choice");
  SetEnvironmentVariableW(kVariable, nullptr);
  shell::apply_webview_install_mode(m);
  EXPECT_EQ(read(), L"<unset>");

  // A fixed runtime would point the loader at the folder shipped next to the program.
  m.bundle.webview_install_mode.kind = manifest::WebViewInstallModeKind::fixed_runtime;
  m.bundle.webview_install_mode.fixed_runtime_path = "runtime\\fixed";
  shell::apply_webview_install_mode(m);
  EXPECT_EQ(read(), test::sibling_path(L"runtime\\fixed"));
  SetEnvironmentVariableW(kVariable, nullptr);
}

TEST(Startup, VersionResourceCarriesTheManifestsNameAndVersion) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(DUVREL_EXE_PATH, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(DUVREL_EXE_PATH, 0, size, block.data()));
  auto text = [&](const wchar_t* key) {
    std::wstring path = std::wstring(L"\\StringFileInfo\\000004b0\\") + key;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
      return std::string("<none>");
    std::wstring w(value, length > 0 && value[length - 1] == 0 ? length - 1 : length);
    return std::string(w.begin(), w.end());
  };
  const std::string name(manifest::kProductName), version(manifest::kVersionText);
  EXPECT_EQ(text(L"CompanyName"), name);
  EXPECT_EQ(text(L"FileDescription"), name);
  EXPECT_EQ(text(L"LegalCopyright"), name);
  EXPECT_EQ(text(L"ProductName"), name);
  EXPECT_EQ(text(L"FileVersion"), version);
  EXPECT_EQ(text(L"ProductVersion"), version);
}

}  // namespace
}  // namespace duvrel
