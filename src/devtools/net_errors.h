// Chromium's network errors ("net::ERR_NAME_NOT_RESOLVED", as Page.navigate's errorText and
// Network.loadingFailed give them) as the web view's navigation error statuses, so both Chromium
// drivers report a failed navigation the way WebView2 does. One table, in net_errors.cpp.
#pragma once

#include <string_view>

#include "net/web_error_status.h"

namespace duvrel::devtools {

// With or without the "net::" prefix; an error the table does not name is `unknown`, as any
// certificate error it does not name is `certificate_is_invalid`.
net::WebErrorStatus web_error_status_of(std::string_view net_error);

// The Fetch domain's errorReason that fails a request with net::ERR_INTERNET_DISCONNECTED.
inline constexpr std::string_view kDisconnectedReason = "InternetDisconnected";

}  // namespace duvrel::devtools
