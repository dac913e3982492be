#include "devtools/fetch.h"

#include <string>

#include "devtools/base64.h"

namespace duvrel::devtools {

net::Request paused_request(const Json& params, std::size_t body_limit) {
  const Json& request = object_member(params, "request");
  net::Request r;
  r.method = string_member(request, "method");
  r.url = string_member(request, "url");
  for (const auto& [name, value] : object_member(request, "headers").items()) {
    if (!value.is_string()) continue;
    const std::string& joined = value.get_ref<const std::string&>();
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = joined.find('\n', start);
      r.headers.append(name, joined.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  const Json& entries = array_member(request, "postDataEntries");
  // Four base64 characters carry three bytes; the padding is left out of the count.
  std::size_t length = 0;
  for (const Json& entry : entries) {
    const Json* bytes = member(entry, "bytes");
    if (bytes == nullptr || !bytes->is_string()) continue;
    const std::string& text = bytes->get_ref<const std::string&>();
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
      ++padding;
    }
    length += text.size() / 4 * 3 - padding;
  }
  if (length > body_limit) {
    r.body_left_unread = length;
    return r;
  }
  r.body.reserve(length);
  for (const Json& entry : entries) {
    const Json* bytes = member(entry, "bytes");
    if (bytes == nullptr || !bytes->is_string()) continue;
    if (auto decoded = base64_decode(bytes->get_ref<const std::string&>())) {
      r.body.insert(r.body.end(), decoded->begin(), decoded->end());
    }
  }
  return r;
}

Json fulfil_params(std::string_view request_id, const net::Response& response,
                   std::string_view reason) {
  Json headers = Json::array();
  for (const auto& [name, value] : response.headers) {
    headers.push_back(Json{{"name", name}, {"value", value}});
  }
  Json params{{"requestId", request_id},
              {"responseCode", response.status},
              {"responseHeaders", std::move(headers)},
              {"body", base64_encode(response.body)}};
  if (!reason.empty()) params["responsePhrase"] = reason;
  return params;
}

}  // namespace duvrel::devtools
