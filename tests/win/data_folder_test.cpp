// The web view's data folder as Windows gives it: made with its parents and proved writable, a
// file in its way found before WebView2 would fail on it, the temporary folder when the local
// application-data folder cannot be found, and IT's variable honoured as it is. And whether
// standard error reaches anyone.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <variant>

#include "common/standard_error.h"
#include "manifest/manifest.h"
#include "shell/win32/data_folder.h"

namespace duvrel::shell {
namespace {

std::wstring temp_root() {
  wchar_t path[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, path);
  return std::wstring(path) + L"duvrel-data-folder-test-" + std::to_wstring(GetCurrentProcessId());
}

bool is_folder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Files and folders left in the folder (the probe leaves none).
int entries(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") ++count;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return count;
}

HRESULT WINAPI lookup_fails(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR* path) {
  *path = nullptr;
  return E_FAIL;
}

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_root();
    CreateDirectoryW(root_.c_str(), nullptr);
    SetEnvironmentVariableW(kUserDataFolderVariable, nullptr);
  }
  void TearDown() override {
    SetEnvironmentVariableW(kUserDataFolderVariable, nullptr);
    SHFILEOPSTRUCTW op{};
    const std::wstring from = root_ + L'\0';
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
  }
  std::wstring root_;
};

TEST_F(DataFolder, IsMadeWithItsParentsAndLeftEmpty) {
  const std::wstring folder = root_ + L"\\a\\b\\com.duvrelstudy.desktop";
  EXPECT_EQ(probe_folder(folder), std::nullopt);
  EXPECT_TRUE(is_folder(folder));
  EXPECT_EQ(entries(folder), 0);
  EXPECT_EQ(probe_folder(folder), std::nullopt);  // again, now that it exists
}

TEST_F(DataFolder, AFileInItsWayIsTheProblemWithThatPath) {
  for (const std::wstring& in_the_way : {root_ + L"\\file", root_ + L"\\parent"}) {
    HANDLE file = CreateFileW(in_the_way.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  const std::optional<FolderProblem> itself = probe_folder(root_ + L"\\file");
  ASSERT_TRUE(itself.has_value());
  EXPECT_EQ(itself->folder, root_ + L"\\file");
  EXPECT_EQ(itself->hresult, kFileInTheWay);
  const std::optional<FolderProblem> below = probe_folder(root_ + L"\\parent\\com.x");
  ASSERT_TRUE(below.has_value());
  EXPECT_EQ(below->folder, root_ + L"\\parent");
  EXPECT_EQ(below->hresult, kFileInTheWay);
}

TEST_F(DataFolder, WithoutTheLocalApplicationDataFolderTheDataGoesToTheTemporaryFolder) {
  const manifest::Manifest app = manifest::build_manifest(assets::AssetTable{});
  const auto chosen = choose_web_view_data_folder(WindowEntry{}, app, lookup_fails);
  ASSERT_TRUE(std::holds_alternative<DataFolderChoice>(chosen));
  const DataFolderChoice& choice = std::get<DataFolderChoice>(chosen);
  EXPECT_EQ(choice.source, DataFolderChoice::Source::fallback);
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  EXPECT_EQ(choice.folder, std::wstring(temp) + L"com.duvrelstudy.desktop");
  EXPECT_TRUE(is_folder(choice.folder));
  // With the lookup working, the usual folder.
  const auto usual = choose_web_view_data_folder(WindowEntry{}, app);
  ASSERT_TRUE(std::holds_alternative<DataFolderChoice>(usual));
  EXPECT_EQ(std::get<DataFolderChoice>(usual).source, DataFolderChoice::Source::usual);
}

TEST_F(DataFolder, TheVariableItSetsIsHonouredUnprobed) {
  const std::wstring named = root_ + L"\\set\\by\\it";
  SetEnvironmentVariableW(kUserDataFolderVariable, named.c_str());
  const auto chosen = choose_web_view_data_folder(
      WindowEntry{}, manifest::build_manifest(assets::AssetTable{}), lookup_fails);
  ASSERT_TRUE(std::holds_alternative<DataFolderChoice>(chosen));
  EXPECT_EQ(std::get<DataFolderChoice>(chosen).source, DataFolderChoice::Source::environment);
  EXPECT_EQ(std::get<DataFolderChoice>(chosen).folder, named);
  EXPECT_FALSE(is_folder(named));  // the loader's to make
  SetEnvironmentVariableW(kUserDataFolderVariable, L"");
  EXPECT_FALSE(data_folder_inputs(WindowEntry{}, manifest::build_manifest(assets::AssetTable{}))
                   .set_by_environment.has_value());
}

TEST(StandardError, UsableOnlyForAFileAPipeOrAConsole) {
  HANDLE original = GetStdHandle(STD_ERROR_HANDLE);
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring path = std::wstring(temp) + L"duvrel-stderr-test.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  HANDLE nul =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  const struct {
    const char* what;
    HANDLE handle;
    bool usable;
  } cases[] = {
      {"no handle", nullptr, false},  {"an invalid handle", INVALID_HANDLE_VALUE, false},
      {"a file", file, true},         {"a pipe", write_end, true},
      {"the NUL device", nul, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetStdHandle(STD_ERROR_HANDLE, c.handle);
    EXPECT_EQ(standard_error_usable(), c.usable);
  }
  SetStdHandle(STD_ERROR_HANDLE, original);
  for (HANDLE h : {file, read_end, write_end, nul}) CloseHandle(h);
}

}  // namespace
}  // namespace duvrel::shell
