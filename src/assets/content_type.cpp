#include "assets/content_type.h"

#include <optional>
#include <string>

#include "net/ascii.h"
#include "net/extension_types.h"
#include "net/mime_sniff.h"

namespace duvrel::assets {
namespace {

constexpr std::string_view kDefaultType = "text/html";

}  // namespace

std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> body) {
  const std::size_t dot = path.rfind('.');
  const std::string extension =
      net::ascii_lowered(dot == std::string_view::npos ? path : path.substr(dot + 1));
  const net::ExtensionType* known = net::find_extension_type(extension);
  if (known != nullptr && known->use == net::ExtensionUse::text) return known->type;
  if (auto sniffed = net::sniff_mime_type(body); sniffed && *sniffed != "text/plain")
    return *sniffed;
  if (known != nullptr && known->use == net::ExtensionUse::fallback) return known->type;
  return kDefaultType;
}

}  // namespace duvrel::assets
