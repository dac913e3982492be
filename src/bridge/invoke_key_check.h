// The invoke-key check every bridge request passes before anything else is decided for it.
#pragma once

#include <string_view>

namespace duvrel::bridge {

// Compares in time that depends only on the presented key's length, never on where the keys
// first differ, so a page cannot learn the key a character at a time.
bool invoke_key_matches(std::string_view presented, std::string_view expected);

// Writes the one standard-error line for a dropped request (it names neither key).
void report_wrong_invoke_key();

}  // namespace duvrel::bridge
