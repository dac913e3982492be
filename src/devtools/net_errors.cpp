#include "devtools/net_errors.h"

namespace duvrel::devtools {
namespace {

using Status = net::WebErrorStatus;

struct Entry {
  std::string_view error;
  Status status;
};

// Chromium's names (net/base/net_error_list.h) for the failures a navigation meets, by the
// status WebView2 reports for them.
constexpr Entry kTable[] = {
    // No connection at all, or none to the server.
    {"ERR_INTERNET_DISCONNECTED", Status::disconnected},
    {"ERR_NETWORK_CHANGED", Status::disconnected},
    {"ERR_NAME_NOT_RESOLVED", Status::host_name_not_resolved},
    {"ERR_NAME_RESOLUTION_FAILED", Status::host_name_not_resolved},
    {"ERR_CONNECTION_REFUSED", Status::cannot_connect},
    {"ERR_CONNECTION_FAILED", Status::cannot_connect},
    {"ERR_CONNECTION_TIMED_OUT", Status::timeout},
    {"ERR_TIMED_OUT", Status::timeout},
    {"ERR_ADDRESS_UNREACHABLE", Status::server_unreachable},
    {"ERR_CONNECTION_RESET", Status::connection_reset},
    {"ERR_CONNECTION_CLOSED", Status::connection_aborted},
    {"ERR_CONNECTION_ABORTED", Status::connection_aborted},
    // Certificates (other ERR_CERT_ names: certificate_is_invalid, below).
    {"ERR_CERT_COMMON_NAME_INVALID", Status::certificate_common_name_is_incorrect},
    {"ERR_CERT_DATE_INVALID", Status::certificate_expired},
    {"ERR_CERT_REVOKED", Status::certificate_revoked},
    {"ERR_BAD_SSL_CLIENT_AUTH_CERT", Status::client_certificate_contains_errors},
    {"ERR_SSL_CLIENT_AUTH_CERT_NEEDED", Status::client_certificate_contains_errors},
    // The server answered, badly.
    {"ERR_EMPTY_RESPONSE", Status::error_http_invalid_server_response},
    {"ERR_INVALID_RESPONSE", Status::error_http_invalid_server_response},
    {"ERR_INVALID_HTTP_RESPONSE", Status::error_http_invalid_server_response},
    {"ERR_TOO_MANY_REDIRECTS", Status::redirect_failed},
    {"ERR_INVALID_REDIRECT", Status::redirect_failed},
    {"ERR_UNSAFE_REDIRECT", Status::redirect_failed},
    // Sign-in.
    {"ERR_INVALID_AUTH_CREDENTIALS", Status::valid_authentication_credentials_required},
    {"ERR_PROXY_AUTH_REQUESTED", Status::valid_proxy_authentication_required},
    {"ERR_PROXY_AUTH_UNSUPPORTED", Status::valid_proxy_authentication_required},
    // A navigation replaced by another, or stopped.
    {"ERR_ABORTED", Status::operation_canceled},
};

constexpr std::string_view kPrefix = "net::";
constexpr std::string_view kCertificatePrefix = "ERR_CERT_";

}  // namespace

net::WebErrorStatus web_error_status_of(std::string_view net_error) {
  if (net_error.substr(0, kPrefix.size()) == kPrefix) net_error.remove_prefix(kPrefix.size());
  for (const Entry& entry : kTable) {
    if (entry.error == net_error) return entry.status;
  }
  if (net_error.substr(0, kCertificatePrefix.size()) == kCertificatePrefix) {
    return Status::certificate_is_invalid;
  }
  return Status::unknown;
}

}  // namespace duvrel::devtools
