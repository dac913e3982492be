// Replies on the message channel: scripts evaluated in the page that posted the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/invoke.h"

namespace duvrel::bridge {

// JSON texts longer than this that start with '{' or '[' are passed through JSON.parse, which
// engines read faster than the same object literal.
inline constexpr std::size_t kJsonParseThreshold = 10240;
// An escaped text of this many bytes or more would not fit in an engine string; such a text is
// passed as a literal instead.
inline constexpr std::size_t kMaxEscapedLiteral = 1073741822;

// The JavaScript expression for a JSON text: the text itself, or JSON.parse('<escaped>') for
// large objects and arrays (backslash and single quote escaped with a backslash).
std::string js_value_expression(std::string_view json_text,
                                std::size_t max_escaped = kMaxEscapedLiteral);

// `window.<internals>.runCallback(<id>, <value>)`.
std::string run_callback_script(std::uint32_t id, const nlohmann::json& value,
                                std::size_t max_escaped = kMaxEscapedLiteral);

// The script answering `request` with `reply`: the error id for an error, the callback id for a
// success; raw bytes travel as an array of numbers.
std::string reply_script(const InvokeRequest& request, const InvokeReply& reply,
                         std::size_t max_escaped = kMaxEscapedLiteral);

// `console.error(<message as a JSON string>)`.
std::string console_error_script(std::string_view message);

}  // namespace duvrel::bridge
