// Where the web view keeps its data, decided before the environment is made. School profiles
// break the usual folder often (a mandatory or redirected profile, a full disk, security software
// holding it, a file where the folder should be), so the folder is made and proved writable
// first, and when that fails the data goes to the user's temporary folder for this run: the
// student can work, and is told once that the sign-in will not be kept. A folder IT names with
// WEBVIEW2_USER_DATA_FOLDER is the loader's to use, as its documentation says: it is never
// replaced by a fallback.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/startup_failure.h"

namespace duvrel::shell {

// The folders to make, outermost first, for a Windows path ("C:\a\b" gives "C:\a", "C:\a\b";
// "\\server\share\a" gives "\\server\share\a"). A drive or share root is never among them.
std::vector<std::wstring> folders_to_make(const std::wstring& path);

// Why a folder could not be used: the failing step's Win32 error, as an HRESULT.
struct FolderProblem {
  std::wstring folder;
  std::uint32_t hresult = 0;
};

struct DataFolderInputs {
  std::optional<std::wstring> set_by_environment;  // WEBVIEW2_USER_DATA_FOLDER, when not empty
  std::optional<std::wstring> usual;     // the entry's folder, or local app data + identifier
  std::optional<std::wstring> fallback;  // the temporary folder + identifier
};

struct DataFolderChoice {
  enum class Source { environment, usual, fallback };
  Source source = Source::usual;
  std::wstring folder;  // what to hand to environment creation
  // Set when the usual folder was not used: why, for the one-time notice. An absent `usual`
  // gives a problem with an empty folder (the local application-data folder was not found).
  std::optional<FolderProblem> usual_problem;
};

// Makes and proves a folder writable; nothing when it can be used.
using FolderProbe = std::function<std::optional<FolderProblem>(const std::wstring& folder)>;

// The folder to use, or the failure to report when neither the usual folder nor the fallback
// can be used.
struct DataFolderFailure {
  FolderProblem problem;  // the usual folder's, or the fallback's when there was no usual one
};
std::variant<DataFolderChoice, DataFolderFailure> choose_data_folder(const DataFolderInputs& inputs,
                                                                     const FolderProbe& probe);

// The fatal report's sentence for a failure of both folders.
StartupFailure startup_failure_of(const DataFolderFailure& failure);

// The one-time notice's text, e.g. "Duvrel can't keep your sign-in on this computer: its data
// folder C:\...\com.duvrelstudy.desktop could not be used (access is denied). This time your
// data is kept in C:\...\Temp\com.duvrelstudy.desktop, which Windows may clear." (UTF-8)
std::string fallback_notice(const DataFolderChoice& choice);

}  // namespace duvrel::shell
