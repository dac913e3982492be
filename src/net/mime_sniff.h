// Content sniffing: the MIME type a body's leading bytes announce. HTML, XML, PDF and
// PostScript follow the WHATWG MIME Sniffing Standard's signatures (HTML after leading
// whitespace, any letter case, ended by a space or ">"); a table of binary signatures (images,
// audio and video, fonts, documents, archives, executables) follows. The first match wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace duvrel::net {

// The standard's resource header: the text signatures look no further than this.
inline constexpr std::size_t kSniffHeaderBytes = 1445;

// The type of the first signature that matches, or nothing when none does. Text byte-order
// marks give "text/plain"; bodies without any signature give nothing, so the caller decides.
std::optional<std::string_view> sniff_mime_type(std::span<const std::uint8_t> bytes);

}  // namespace duvrel::net
