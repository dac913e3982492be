// The "Content-Type" of a local-origin answer: the requested path's extension for text kinds,
// else what the body's leading bytes say, else a fallback by extension.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace duvrel::assets {

// `path` is the request path (not the key that answered); its extension is the text after the
// last "." (the whole path when there is none), compared in ASCII lower case.
std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> body);

}  // namespace duvrel::assets
