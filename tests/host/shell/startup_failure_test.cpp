// A start-up failure in words, and where the web view's data goes when its usual folder fails.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "shell/data_folder_choice.h"
#include "shell/startup_failure.h"

namespace duvrel::shell {
namespace {

TEST(StartupFailure, KnownCodesReadInWords) {
  const struct {
    StartupFailure failure;
    std::string words;
  } cases[] = {
      {{StartupFailure::Step::data_folder,
        kAccessDenied,
        "C:\\Users\\a\\AppData\\Local\\com.x",
        {}},
       "Duvrel could not create its web view data folder C:\\Users\\a\\AppData\\Local\\com.x: "
       "access is denied."},
      {{StartupFailure::Step::data_folder, hresult_from_win32(112), "D:\\p", {}},
       "Duvrel could not create its web view data folder D:\\p: the disk is full."},
      {{StartupFailure::Step::data_folder, kFileInTheWay, "C:\\f", {}},
       "Duvrel could not create its web view data folder C:\\f: a file of that name is in the "
       "way."},
      {{StartupFailure::Step::runtime, kFileNotFound, "C:\\missing",
        std::string("the WEBVIEW2_BROWSER_EXECUTABLE_FOLDER variable")},
       "Duvrel could not start the WebView2 Runtime in C:\\missing, which the "
       "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER variable names: the folder does not exist."},
      {{StartupFailure::Step::runtime, hresult_from_win32(3), "C:\\gone",
        std::string("a WebView2 policy of this computer")},
       "Duvrel could not start the WebView2 Runtime in C:\\gone, which a WebView2 policy of this "
       "computer names: the folder does not exist."},
      {{StartupFailure::Step::web_view, hresult_from_win32(5023), "C:\\d", {}},
       "Duvrel could not start its web view with the folder C:\\d: another program is using the "
       "web view data folder with other options."},
      {{StartupFailure::Step::web_view, kAborted, "", {}},
       "Duvrel could not start its web view: its start was cut short."},
      {{StartupFailure::Step::runtime, 0x8000FFFF, "", {}},
       "Duvrel could not start the WebView2 Runtime: error 0x8000FFFF."},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_in_words(c.failure), c.words);
  // HRESULT_FROM_WIN32 leaves success and HRESULTs as they are.
  EXPECT_EQ(hresult_from_win32(0), 0u);
  EXPECT_EQ(hresult_from_win32(5), kAccessDenied);
  EXPECT_EQ(hresult_from_win32(kAborted), kAborted);
}

TEST(DataFolderChoice, FoldersToMakeLeaveTheRootOut) {
  using V = std::vector<std::wstring>;
  EXPECT_EQ(folders_to_make(L"C:\\Users\\a\\com.x"),
            (V{L"C:\\Users", L"C:\\Users\\a", L"C:\\Users\\a\\com.x"}));
  EXPECT_EQ(folders_to_make(L"C:\\a\\\\b\\"), (V{L"C:\\a", L"C:\\a\\\\b"}));
  EXPECT_EQ(folders_to_make(L"\\\\server\\share\\a\\b"),
            (V{L"\\\\server\\share\\a", L"\\\\server\\share\\a\\b"}));
  EXPECT_EQ(folders_to_make(L"\\\\server\\share"), V{});
  EXPECT_EQ(folders_to_make(L"C:\\"), V{});
}

// The probe's answers by folder; every folder it was asked about, in order.
struct Probe {
  std::map<std::wstring, std::uint32_t> failing;
  std::vector<std::wstring> asked;
  FolderProbe function() {
    return [this](const std::wstring& folder) -> std::optional<FolderProblem> {
      asked.push_back(folder);
      const auto it = failing.find(folder);
      if (it == failing.end()) return std::nullopt;
      return FolderProblem{folder, it->second};
    };
  }
};

TEST(DataFolderChoice, TheUsualFolderThenTheFallbackAndNeverOverTheEnvironments) {
  const std::wstring usual = L"C:\\L\\com.x", fallback = L"C:\\T\\com.x", it = L"E:\\it";
  using Source = DataFolderChoice::Source;
  struct Case {
    const char* what;
    DataFolderInputs inputs;
    std::map<std::wstring, std::uint32_t> failing;
    std::variant<Source, std::uint32_t> outcome;  // the source used, or the failure reported
    std::vector<std::wstring> asked;
  };
  const std::vector<Case> cases = {
      {"usual works", {{}, usual, fallback}, {}, Source::usual, {usual}},
      {"usual fails",
       {{}, usual, fallback},
       {{usual, kAccessDenied}},
       Source::fallback,
       {usual, fallback}},
      {"no local app data", {{}, {}, fallback}, {}, Source::fallback, {fallback}},
      {"both fail",
       {{}, usual, fallback},
       {{usual, kAccessDenied}, {fallback, kDiskFull}},
       kAccessDenied,
       {usual, fallback}},
      {"only the fallback, failing",
       {{}, {}, fallback},
       {{fallback, kDiskFull}},
       kDiskFull,
       {fallback}},
      {"nothing at all", {{}, {}, {}}, {}, kPathNotFound, {}},
      // Even when it would fail: the loader uses it, and says so when it cannot.
      {"set by IT", {it, usual, fallback}, {{it, kAccessDenied}}, Source::environment, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Probe probe{c.failing, {}};
    const auto chosen = choose_data_folder(c.inputs, probe.function());
    EXPECT_EQ(probe.asked, c.asked);
    if (const auto* source = std::get_if<Source>(&c.outcome)) {
      ASSERT_TRUE(std::holds_alternative<DataFolderChoice>(chosen));
      const DataFolderChoice& choice = std::get<DataFolderChoice>(chosen);
      EXPECT_EQ(choice.source, *source);
      EXPECT_EQ(choice.usual_problem.has_value(), *source == Source::fallback);
    } else {
      ASSERT_TRUE(std::holds_alternative<DataFolderFailure>(chosen));
      EXPECT_EQ(std::get<DataFolderFailure>(chosen).problem.hresult,
                std::get<std::uint32_t>(c.outcome));
    }
  }
}

TEST(DataFolderChoice, TheNoticeAndTheReportNameTheFolderAndTheReason) {
  Probe probe{{{L"C:\\L\\com.x", kAccessDenied}, {L"C:\\T\\com.x", kDiskFull}}, {}};
  const auto failed = choose_data_folder({{}, L"C:\\L\\com.x", L"C:\\T\\com.x"}, probe.function());
  EXPECT_EQ(failure_in_words(startup_failure_of(std::get<DataFolderFailure>(failed))),
            "Duvrel could not create its web view data folder C:\\L\\com.x: access is denied.");

  probe.failing.erase(L"C:\\T\\com.x");
  const auto usual_works =
      choose_data_folder({{}, L"C:\\L\\caf\u00e9", L"C:\\T\\com.x"}, probe.function());
  probe.failing[L"C:\\L\\caf\u00e9"] = kAccessDenied;
  const auto with_name =
      choose_data_folder({{}, L"C:\\L\\caf\u00e9", L"C:\\T\\com.x"}, probe.function());
  EXPECT_EQ(fallback_notice(std::get<DataFolderChoice>(with_name)),
            "Duvrel can't keep your sign-in on this computer: its data folder C:\\L\\caf\xC3\xA9 "
            "could not be used (access is denied). This time your data is kept in C:\\T\\com.x, "
            "which Windows may clear. Tell your school's IT support if this happens every time.");
  EXPECT_EQ(std::get<DataFolderChoice>(usual_works).source, DataFolderChoice::Source::usual);
  const auto unnamed = choose_data_folder({{}, {}, L"C:\\T\\com.x"}, probe.function());
  EXPECT_EQ(fallback_notice(std::get<DataFolderChoice>(unnamed)),
            "Duvrel can't keep your sign-in on this computer: Windows did not say where its "
            "application data goes. This time your data is kept in C:\\T\\com.x, which Windows "
            "may clear. Tell your school's IT support if this happens every time.");
}

}  // namespace
}  // namespace duvrel::shell
