// The options object handed to environment creation: every version of the options interface the
// loader may ask for, answered by one COM object of ours.
#pragma once

#include <string>

#include "shell/win32/webview2/com_object.h"

namespace duvrel::shell::webview2 {

struct EnvironmentSettings {
  std::wstring browser_arguments;
  std::wstring language;  // empty: the runtime's own choice
};

ComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentSettings settings);

// The locale name of the user's default UI language ("en-US", or a neutral name such as "fr");
// empty when Windows cannot name it.
std::wstring user_ui_language();

}  // namespace duvrel::shell::webview2
