#include "net/folder_path.h"

#include <algorithm>

#include "net/ascii.h"
#include "net/extension_types.h"
#include "net/percent_encoding.h"

namespace duvrel::net {
namespace {

constexpr std::string_view kUnknownType = "application/octet-stream";

}  // namespace

std::optional<std::string> folder_relative_path(std::string_view url_path) {
  if (url_path.empty() || url_path[0] != '/') return std::nullopt;
  const std::string decoded = percent_decode(url_path);
  std::string relative;
  std::size_t start = 1;
  while (start <= decoded.size()) {
    const std::size_t end = std::min(decoded.find('/', start), decoded.size());
    const std::string_view segment = std::string_view(decoded).substr(start, end - start);
    if (!segment.empty()) {
      // ".", "..", hidden names; and what is a separator or a terminator elsewhere.
      if (segment[0] == '.' || segment.find('\\') != std::string_view::npos ||
          segment.find('\0') != std::string_view::npos) {
        return std::nullopt;
      }
      if (!relative.empty()) relative += '/';
      relative += segment;
    } else if (end != decoded.size()) {
      return std::nullopt;  // "//": an empty segment is no name
    }
    start = end + 1;
  }
  return relative;
}

std::string folder_content_type(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string(kUnknownType);
  const std::string extension = ascii_lowered(name.substr(dot + 1));
  const ExtensionType* known = find_extension_type(extension);
  if (known == nullptr) return std::string(kUnknownType);
  // Files in a folder are written in UTF-8; say so for every text type.
  std::string type(known->type);
  if (type.starts_with("text/")) type += "; charset=utf-8";
  return type;
}

}  // namespace duvrel::net
