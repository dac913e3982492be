#include "assets/content_type.h"

#include <optional>
#include <string>

#include "net/mime_sniff.h"

namespace duvrel::assets {
namespace {

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Text kinds: the extension decides before any sniffing, since text has no signature.
constexpr ExtensionType kTextKinds[] = {
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
};

// When the body has no (or only a plain-text) signature.
constexpr ExtensionType kFallbacks[] = {
    {"bin", "application/octet-stream"},
    {"ico", "image/vnd.microsoft.icon"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
};
constexpr std::string_view kDefaultType = "text/html";

std::optional<std::string_view> find_type(std::span<const ExtensionType> table,
                                          std::string_view extension) {
  for (const ExtensionType& e : table) {
    if (e.extension == extension) return e.type;
  }
  return std::nullopt;
}

}  // namespace

std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> body) {
  const std::size_t dot = path.rfind('.');
  std::string extension(dot == std::string_view::npos ? path : path.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (auto type = find_type(kTextKinds, extension)) return *type;
  if (auto sniffed = net::sniff_mime_type(body); sniffed && *sniffed != "text/plain") return *sniffed;
  if (auto type = find_type(kFallbacks, extension)) return *type;
  return kDefaultType;
}

}  // namespace duvrel::assets
