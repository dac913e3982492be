// What a web engine host needs from the engine-neutral core for one web view. Hosts only
// translate: engine request -> net::Request, net::Response -> engine response, posted message ->
// handle_message, returned script -> evaluate in the posting document.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/http.h"

namespace duvrel::shell {

enum class RequestHandling {
  // The responder was called, or will be called exactly once later (possibly on another thread).
  answered,
  // The request must never be answered (a wrong invoke key): the host holds it and never lets it
  // reach the network. The bridge keeps the responder and calls it at most once, and only with
  // net::Response::failure(): when it holds too many (oldest first) or when the top document
  // navigates. Held requests still waiting when the web view goes away end with it.
  no_answer,
};

class EngineBridge {
 public:
  virtual ~EngineBridge() = default;

  // The scripts to run at the creation of every document, in installation order (message shim
  // first).
  virtual std::vector<std::string> page_scripts() const = 0;

  // A request whose URL is http://ipc.* or http://duvrel.* (as the engine reported it).
  virtual RequestHandling handle_request(net::Request request, net::Responder responder) = 0;

  // The most body bytes handle_request reads for a request to `url`. The host does not read a
  // longer body: it hands the request over with an empty body and the body's length in
  // `body_left_unread`. 0: the body is never read, and the host need not read it at all.
  virtual std::size_t body_limit(std::string_view /*url*/) const {
    return std::numeric_limits<std::size_t>::max();
  }

  // A text message posted by a document; returns the script to evaluate in that document.
  virtual std::optional<std::string> handle_message(std::string_view text,
                                                    std::string_view document_url) = 0;

  // The top document was replaced: requests held for the documents it had end as failed. A
  // bridge that holds nothing has nothing to release.
  virtual void release_held_requests() {}
};

}  // namespace duvrel::shell
