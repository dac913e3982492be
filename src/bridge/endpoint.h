// The request endpoint: one POST per call to the web view's `ipc` scheme, answered before the
// handler returns (or, for a wrong invoke key, never).
#pragma once

#include <functional>
#include <optional>

#include "bridge/dispatch.h"
#include "bridge/invoke.h"
#include "common/result.h"
#include "net/http.h"

namespace duvrel::bridge {

// Parses a POST into a request, in the protocol's order; the error is the status-500 text. When
// `arguments_unread` says, for the request read up to its body, that its arguments will never
// be read, a JSON body is only checked (its errors stay the same) and the request carries an
// empty object instead.
Result<InvokeRequest> parse_endpoint_request(
    net::Request request, const std::function<bool(const InvokeRequest&)>& arguments_unread = {});

// The response to a dispatched POST (status 200, content type, reply-status header), without
// the CORS headers.
net::Response endpoint_reply(const InvokeReply& reply);

// Answers one endpoint request. `webview` is null when the web view the endpoint was bound to no
// longer exists. Nothing: hold the request unanswered (wrong invoke key).
std::optional<net::Response> handle_endpoint_request(net::Request request,
                                                     const WebViewContext* webview,
                                                     const BridgeState& state);

}  // namespace duvrel::bridge
