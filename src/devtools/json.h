// JSON as the DevTools protocol speaks it. Objects keep their member order (request headers
// arrive as an object whose order is the request's). The accessors never throw: a member that is
// missing or of another type reads as empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace duvrel::devtools {

using Json = nlohmann::ordered_json;

// The member, or nullptr when `object` is not an object or lacks it.
inline const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

inline std::string string_member(const Json& object, std::string_view key) {
  const Json* m = member(object, key);
  return m != nullptr && m->is_string() ? m->get<std::string>() : std::string();
}

inline std::optional<std::int64_t> integer_member(const Json& object, std::string_view key) {
  const Json* m = member(object, key);
  if (m == nullptr || !m->is_number_integer()) return std::nullopt;
  return m->get<std::int64_t>();
}

inline bool bool_member(const Json& object, std::string_view key) {
  const Json* m = member(object, key);
  return m != nullptr && m->is_boolean() && m->get<bool>();
}

inline const Json& object_member(const Json& object, std::string_view key) {
  static const Json empty = Json::object();
  const Json* m = member(object, key);
  return m != nullptr && m->is_object() ? *m : empty;
}

inline const Json& array_member(const Json& object, std::string_view key) {
  static const Json empty = Json::array();
  const Json* m = member(object, key);
  return m != nullptr && m->is_array() ? *m : empty;
}

// Text for the wire. Strings that are not UTF-8 (a header value from a bridge answer, say) are
// repaired with U+FFFD instead of throwing.
inline std::string to_wire(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Nothing when the text is not JSON. Unpaired surrogates are read as U+FFFD, so a page cannot
// make a whole protocol message unreadable with one odd string.
std::optional<Json> parse_json(std::string_view text);

}  // namespace duvrel::devtools
