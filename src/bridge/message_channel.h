// The message channel: a page posts one JSON text per call; the answer is a script to evaluate
// in the posting document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/dispatch.h"
#include "bridge/invoke.h"
#include "bridge/reply_script.h"
#include "common/result.h"

namespace duvrel::bridge {

// Reads a posted message into a request with `document_url` as its origin. Errors are texts
// for the page's console. Header pairs of the `headers` option that are not a valid header
// name and value are left out.
Result<InvokeRequest> parse_page_message(std::string_view text, std::string_view document_url);

// Handles one posted message. Returns the script to evaluate in the posting document, or
// nothing when the message must go unanswered (a wrong invoke key). A message longer than
// kMaxMessageBytes is not parsed: one line on standard error says so, and a call of the page
// scripts' with the right key is answered with an error.
std::optional<std::string> handle_page_message(std::string_view text, std::string_view document_url,
                                               const WebViewContext& webview,
                                               const BridgeState& state,
                                               std::size_t max_escaped = kMaxEscapedLiteral);

}  // namespace duvrel::bridge
