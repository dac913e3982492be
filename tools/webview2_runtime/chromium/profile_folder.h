// Where a user data folder's browser data lives: one Chromium profile per folder, at
// <folder>\EBWebView (where WebView2 keeps its own), as the companion on Linux names it. Every
// browser the runtime starts for the folder uses it, so cookies, storage and the cache outlive a
// run and a browser that died; a test's folder inside its temporary prefix keeps its profile there.
#pragma once

#include <string>

namespace duvrel::chromium_runtime {

// The profile's Linux path, the folders created on first use (and kept); empty with `error` set
// when the folder cannot be made or has no Linux path.
std::wstring profile_folder(const std::wstring& data_folder, std::string& error);

}  // namespace duvrel::chromium_runtime
