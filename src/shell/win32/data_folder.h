// The web view's data folder, made and proved writable before the environment is created (the
// decision is the core's: shell/data_folder_choice.h). Here: what Windows says (the variable IT
// may set, the local application-data and temporary folders) and the probe itself.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <variant>

#include "manifest/manifest.h"
#include "shell/data_folder_choice.h"
#include "shell/win32/system_library.h"
#include "shell/window_entry.h"

namespace duvrel::shell {

// The variable through which IT chooses the data folder; WebView2's loader reads it itself and
// uses it in place of the folder the program passes.
inline constexpr wchar_t kUserDataFolderVariable[] = L"WEBVIEW2_USER_DATA_FOLDER";

// Makes `folder` and its parents, then creates, writes and deletes a probe file in it. Nothing
// when the folder can be used; else the failing step's error.
std::optional<FolderProblem> probe_folder(const std::wstring& folder);

// What the choice starts from: the variable (when set and not empty), the entry's folder or the
// identifier's folder under the local application data (`known_folder` looks that up: null, or
// a lookup that fails, leaves it out), and the identifier's folder under the temporary folder.
DataFolderInputs data_folder_inputs(const WindowEntry& entry,
                                    const manifest::Manifest& app_manifest,
                                    KnownFolderPathFn known_folder = known_folder_path_function());

// The folder the web view uses (the choice), or the failure that ends the start.
std::variant<DataFolderChoice, DataFolderFailure> choose_web_view_data_folder(
    const WindowEntry& entry, const manifest::Manifest& app_manifest,
    KnownFolderPathFn known_folder = known_folder_path_function());

}  // namespace duvrel::shell
