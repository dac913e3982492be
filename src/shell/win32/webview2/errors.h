// Error values of the web view host, with the texts the start-up report shows.
#pragma once

#include <windows.h>

#include <string_view>

#include "common/result.h"

namespace duvrel::shell::webview2 {

// A failed WebView2 step of making a web view (creation, a setting, a handler):
// "failed to create webview: WebView2 error: " + the HRESULT's message. The code keeps the HRESULT
// and, where given, the failed call ("add_NavigationCompleted").
Error webview2_error(HRESULT hr, std::string_view call = {});

// A failed Windows call while creating the web view (the host window): the system's message
// and the code, as the shell shows Windows errors.
Error windows_error(DWORD code);

}  // namespace duvrel::shell::webview2
