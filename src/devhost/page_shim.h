// The engine's own page-message entry point, as WebView2 gives it to every document:
// window.chrome.webview.postMessage(text). Here it is backed by a DevTools binding that the
// first document-created script captures and removes from the page's reach.
#pragma once

#include <string>

namespace duvrel::devhost {

// The global the binding appears under until the shim takes it away.
inline constexpr char kMessageBindingName[] = "__duvrelDevhostPostMessage";

// The script to run first in every document.
std::string message_entry_script();

}  // namespace duvrel::devhost
