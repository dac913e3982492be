// Why a navigation failed, in the web view's own numbering (WebView2's
// COREWEBVIEW2_WEB_ERROR_STATUS), so the portable layers can decide on it and the Windows host can
// pass the engine's value through unchanged.
#pragma once

namespace duvrel::net {

enum class WebErrorStatus : int {
  unknown = 0,
  certificate_common_name_is_incorrect = 1,
  certificate_expired = 2,
  client_certificate_contains_errors = 3,
  certificate_revoked = 4,
  certificate_is_invalid = 5,
  server_unreachable = 6,
  timeout = 7,
  error_http_invalid_server_response = 8,
  connection_aborted = 9,
  connection_reset = 10,
  disconnected = 11,
  cannot_connect = 12,
  host_name_not_resolved = 13,
  operation_canceled = 14,
  redirect_failed = 15,
  unexpected_error = 16,
  valid_authentication_credentials_required = 17,
  valid_proxy_authentication_required = 18,
};

// The status of an engine's value; values this numbering does not know (a newer engine's) are
// `unknown`.
constexpr WebErrorStatus web_error_status(int value) {
  return value >= 0 &&
                 value <= static_cast<int>(WebErrorStatus::valid_proxy_authentication_required)
             ? static_cast<WebErrorStatus>(value)
             : WebErrorStatus::unknown;
}

}  // namespace duvrel::net
