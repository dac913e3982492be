// Base64 as DevTools carries bodies and frames, through the system's own codec.
#pragma once

#include <string>

namespace duvrel::chromium_runtime {

std::string base64_decode(const std::string& text);  // "" for text that does not decode
std::string base64_encode(const std::string& bytes);

}  // namespace duvrel::chromium_runtime
