// JSON text as JavaScript writes it. A JavaScript string may hold half of a UTF-16 surrogate
// pair, which JSON.stringify and the browsers write as a \u escape that JSON parsers refuse.
#pragma once

#include <string>
#include <string_view>

namespace duvrel::net {

// The text with every \u escape of an unpaired UTF-16 surrogate replaced by \ufffd; everything
// else as it is.
std::string repair_lone_surrogates(std::string_view text);

}  // namespace duvrel::net
