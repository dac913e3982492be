#include "devtools/net_errors.h"

#include <gtest/gtest.h>

namespace duvrel::devtools {
namespace {

using Status = net::WebErrorStatus;

TEST(DevToolsNetErrors, ChromiumsErrorsBecomeTheWebViewsStatuses) {
  struct Case {
    const char* error;
    Status status;
  };
  const Case cases[] = {
      {"net::ERR_INTERNET_DISCONNECTED", Status::disconnected},
      {"net::ERR_NAME_NOT_RESOLVED", Status::host_name_not_resolved},
      {"net::ERR_CONNECTION_REFUSED", Status::cannot_connect},
      {"net::ERR_CONNECTION_TIMED_OUT", Status::timeout},
      {"net::ERR_TIMED_OUT", Status::timeout},
      {"net::ERR_ADDRESS_UNREACHABLE", Status::server_unreachable},
      {"net::ERR_CONNECTION_RESET", Status::connection_reset},
      {"net::ERR_CONNECTION_CLOSED", Status::connection_aborted},
      {"net::ERR_CERT_COMMON_NAME_INVALID", Status::certificate_common_name_is_incorrect},
      {"net::ERR_CERT_DATE_INVALID", Status::certificate_expired},
      {"net::ERR_CERT_REVOKED", Status::certificate_revoked},
      // Every other certificate error, named or not.
      {"net::ERR_CERT_AUTHORITY_INVALID", Status::certificate_is_invalid},
      {"net::ERR_CERT_SOMETHING_NEW", Status::certificate_is_invalid},
      {"net::ERR_ABORTED", Status::operation_canceled},
      {"net::ERR_TOO_MANY_REDIRECTS", Status::redirect_failed},
      {"net::ERR_PROXY_AUTH_REQUESTED", Status::valid_proxy_authentication_required},
      // Without the prefix too, as DevTools gives some.
      {"ERR_NAME_NOT_RESOLVED", Status::host_name_not_resolved},
      // Anything else is unknown, lookalikes included.
      {"net::ERR_BLOCKED_BY_CLIENT", Status::unknown},
      {"net::ERR_NAME_NOT_RESOLVED ", Status::unknown},
      {"net::err_name_not_resolved", Status::unknown},
      {"ERR_CERT", Status::unknown},
      {"", Status::unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(web_error_status_of(c.error), c.status) << c.error;
}

}  // namespace
}  // namespace duvrel::devtools
