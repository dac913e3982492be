// Reads JSON that pages send. Copying, serialising and comparing JSON values recurse once per
// nesting level, so a page could otherwise exhaust the stack with a deeply nested value; the
// reader refuses such input while parsing, before any value is built for it.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace duvrel::bridge {

// Arrays and objects nested deeper than this are a parse error.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Parses one JSON text (any bytes; invalid UTF-8 inside strings is a parse error). The \u escape
// of a lone UTF-16 surrogate (JSON.stringify writes one for a JavaScript string that holds it)
// reads as U+FFFD. The error is the parser's own message.
Result<nlohmann::json> read_json(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// Whether read_json would accept the text, without building its value; the error is the one
// read_json gives.
Result<Unit> check_json(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// Serialises a value; invalid UTF-8 in strings (which read_json never produces) becomes U+FFFD
// instead of failing.
std::string write_json(const nlohmann::json& value);

}  // namespace duvrel::bridge
