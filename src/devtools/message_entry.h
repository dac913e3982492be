// The engine's own page-message entry point, as WebView2 gives it to every document:
// window.chrome.webview.postMessage(message). Here it is backed by a DevTools binding that the
// first document-created script (scripts/message_entry.js) captures and removes from the page's
// reach.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duvrel::devtools {

// The global the binding appears under until the script takes it away.
inline constexpr char kMessageBinding[] = "__duvrelEngineMessage";

// The script to run first in every document.
std::string_view message_entry_script();

// A message as the binding delivered it: text the page posted, or the JSON of anything else.
struct PostedMessage {
  bool is_text = false;
  std::string_view body;  // in the payload it was read from
};
// Nothing for a payload the script never sends.
std::optional<PostedMessage> read_posted_message(std::string_view payload);

namespace scripts {
extern const std::string_view message_entry;  // generated from scripts/message_entry.js
}  // namespace scripts

}  // namespace duvrel::devtools
