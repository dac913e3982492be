// Translation between WebView2's request and response objects and the core's net::Request and
// net::Response.
#pragma once

#include <cstdint>
#include <string>

#include "net/http.h"
#include "shell/engine_bridge.h"
#include "shell/win32/webview2/webview2_sdk.h"

namespace duvrel::shell::webview2 {

// A string WebView2 hands out (CoTaskMemAlloc), freed and returned as UTF-8 ("" for null).
std::string take_string(LPWSTR text);

// The engine's request as the core sees it: address, method, every header, the body.
// The body is read only up to `bridge`'s limit for the request's address (none for the local
// origin); a longer one is left unread, its length in body_left_unread.
net::Request read_request(ICoreWebView2WebResourceRequest* source, const EngineBridge& bridge);

// The reason phrase sent with a status ("" for statuses without a common one).
std::wstring reason_phrase(std::uint16_t status);

// WebView2 takes response headers as one text of "Name: value\r\n" lines.
std::wstring header_text(const net::Headers& headers);

}  // namespace duvrel::shell::webview2
