// The user's download folder on Linux, where the development host lets downloads land without a
// dialog (the Windows program gets the user's Downloads folder from WebView2).
#pragma once

#include <filesystem>

namespace duvrel::devhost {

// XDG_DOWNLOAD_DIR from the environment or from the user's user-dirs.dirs file, else
// $HOME/Downloads.
std::filesystem::path user_download_folder();

}  // namespace duvrel::devhost
