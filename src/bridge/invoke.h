// A page's call as both transports hand it to dispatch, and the reply dispatch produces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/http.h"
#include "net/url.h"

namespace duvrel::bridge {

// A call's arguments or a reply's value: a JSON value or raw bytes.
using InvokeBody = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

struct InvokeRequest {
  std::string cmd;  // the command key, exactly as received
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  // The request endpoint's Origin header or the posting document's URL; absent when the
  // document URL could not be read as a URL.
  std::optional<net::Url> origin;
  InvokeBody body;
  net::Headers headers;
  std::string invoke_key;
};

struct InvokeReply {
  bool ok = false;
  InvokeBody body;

  static InvokeReply success(InvokeBody body) { return {true, std::move(body)}; }
  // Every error of this system is a JSON string.
  static InvokeReply failure(std::string message) {
    return {false, nlohmann::json(std::move(message))};
  }
};

// The request gets no answer at all: the host holds it (wrong invoke key).
struct NoReply {};

using DispatchOutcome = std::variant<InvokeReply, NoReply>;

}  // namespace duvrel::bridge
