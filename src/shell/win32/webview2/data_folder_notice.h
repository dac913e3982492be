// The one-time notice when the web view's data had to go to the temporary folder: the student
// can work, but will have to sign in again next time, and IT can see why.
#pragma once

#include <windows.h>

#include "shell/data_folder_choice.h"

namespace duvrel::shell::webview2 {

// A warning dialog titled "Duvrel", owned by `owner`, saying why (fallback_notice's text).
void show_data_folder_notice(HWND owner, const DataFolderChoice& choice);

}  // namespace duvrel::shell::webview2
