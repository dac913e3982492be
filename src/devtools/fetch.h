// Fetch-domain translation: a paused request (Fetch.requestPaused) as a request the program's
// handlers read, and a response as the parameters of Fetch.fulfillRequest.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "devtools/json.h"
#include "net/http.h"

namespace duvrel::devtools {

// The request of Fetch.requestPaused's params: method, URL (without its fragment, which is never
// sent), headers and the body's exact bytes (request.postData would have replaced what is not
// UTF-8). A header the browser joined from repeated fields (by newlines, which no field value can
// hold) comes back as one field per value, as WebView2's header iterator gives them. A body
// longer than `body_limit` is not decoded: the request carries its length in body_left_unread.
net::Request paused_request(const Json& params,
                            std::size_t body_limit = std::numeric_limits<std::size_t>::max());

// Fetch.fulfillRequest's params; `reason` (the status text) only when it is not empty.
Json fulfil_params(std::string_view request_id, const net::Response& response,
                   std::string_view reason = {});

}  // namespace duvrel::devtools
