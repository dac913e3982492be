// The application's own origin inside a web view: every request to it is answered from the
// asset table, never from the network. One LocalOrigin is made per web view; copies share its
// state, and so do the tasks still answering its requests.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "assets/asset_table.h"
#include "assets/content_security_policy.h"
#include "net/http.h"
#include "shell/window_entry.h"

namespace duvrel::assets {

// The parts of the application's manifest the local origin reads: the asset table, the policy
// for HTML answers and the response-header settings.
struct LocalOriginSettings {
  const AssetTable& assets;
  const std::optional<ContentSecurityPolicy>& csp;
  const PolicyModification& csp_modification;
  const std::optional<std::map<std::string, std::string>>& headers;
};

class LocalOrigin {
 public:
  // What `settings` refers to must outlive every request (the application's manifest lives as
  // long as the process); the window origin is fixed here from the entry's start address.
  LocalOrigin(LocalOriginSettings settings, const shell::WindowEntry& window);

  // Takes a request whose address has already been rewritten to "duvrel://<host>/...". Returns
  // at once; the answer is computed on the async task runtime and handed to `responder` exactly
  // once, from a worker thread.
  void serve_local_request(net::Request request, net::Responder responder) const;

  // The answer itself, computed on the calling thread. Method, headers and body of the request
  // are never read.
  net::Response answer(const net::Request& request) const;

  const std::string& window_origin() const;

  struct State;  // defined where the answers are computed

 private:
  std::shared_ptr<const State> state_;
};

}  // namespace duvrel::assets
