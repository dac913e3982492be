// Requests and responses as the bridge and the local origin see them, independent of the web
// engine that carried them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace duvrel::net {

// Header fields in the order they were given; names compare case-insensitively (ASCII).
class Headers {
 public:
  using Field = std::pair<std::string, std::string>;

  void append(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
  }
  void reserve(std::size_t fields) { fields_.reserve(fields); }
  // Replaces every field of that name with one at the position of the first (or at the end).
  void set(std::string_view name, std::string value);
  // The first field of that name.
  std::optional<std::string_view> get(std::string_view name) const;
  bool contains(std::string_view name) const { return get(name).has_value(); }
  void remove(std::string_view name);

  const std::vector<Field>& fields() const { return fields_; }
  std::size_t size() const { return fields_.size(); }
  bool empty() const { return fields_.empty(); }
  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }

  friend bool operator==(const Headers&, const Headers&) = default;

 private:
  std::vector<Field> fields_;
};

struct Request {
  std::string method = "GET";
  std::string url;  // absolute URL text as the engine reported it
  Headers headers;
  std::vector<std::uint8_t> body;
};

enum class HttpVersion { http09, http10, http11, http2, http3 };

struct Response {
  std::uint16_t status = 200;
  HttpVersion version = HttpVersion::http11;
  Headers headers;
  std::vector<std::uint8_t> body;
  // Not an answer: the request is to end the way a failed network request ends (the page sees
  // a failed fetch), never with this status, headers or body, and never by going to the network.
  bool failed = false;

  static Response failure() {
    Response response;
    response.status = 0;
    response.failed = true;
    return response;
  }
};

// Called exactly once with the answer to one request; may be called on another thread.
using Responder = std::function<void(Response)>;

}  // namespace duvrel::net
