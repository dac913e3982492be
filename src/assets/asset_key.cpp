#include "assets/asset_key.h"

#include <cstddef>

namespace duvrel::assets {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Length of the segment at the start of `text` (up to the next separator or the end).
std::size_t segment_length(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && !is_separator(text[n])) ++n;
  return n;
}

struct Prefix {
  std::size_t length = 0;      // bytes of the path that form the prefix
  bool implicit_root = false;  // share and device prefixes always name a root
};

// The Windows path prefixes: "\\?\UNC\server\share", "\\?\C:", "\\?\name" (verbatim),
// "\\.\name" (device), "\\server\share" (share) and "C:" (drive).
Prefix parse_prefix(std::string_view path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    const std::string_view rest = path.substr(2);
    if (rest.size() >= 2 && (rest[0] == '?' || rest[0] == '.') && is_separator(rest[1])) {
      const std::string_view name = rest.substr(2);
      std::size_t length = 4;
      if (rest[0] == '.') {
        return Prefix{length + segment_length(name), true};
      }
      if (name.size() >= 4 && name.substr(0, 3) == "UNC" && is_separator(name[3])) {
        std::string_view tail = name.substr(4);
        length += 4;
        const std::size_t server = segment_length(tail);
        length += server;
        if (server < tail.size()) {
          tail = tail.substr(server + 1);
          length += 1 + segment_length(tail);
        }
        return Prefix{length, false};
      }
      if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':' &&
          (name.size() == 2 || is_separator(name[2]))) {
        return Prefix{length + 2, false};
      }
      return Prefix{length + segment_length(name), false};
    }
    const std::size_t server = segment_length(rest);
    if (server > 0 && server < rest.size()) {
      const std::size_t share = segment_length(rest.substr(server + 1));
      if (share > 0) return Prefix{2 + server + 1 + share, true};
    }
    return Prefix{};
  }
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return Prefix{2, false};
  return Prefix{};
}

}  // namespace

std::string asset_key_from_path(std::string_view path) {
  const Prefix prefix = parse_prefix(path);
  const std::string_view rest = path.substr(prefix.length);
  // A path with neither root nor prefix counts from the root.
  const bool root =
      prefix.length == 0 || prefix.implicit_root || (!rest.empty() && is_separator(rest.front()));

  std::string key;
  key.reserve(path.size() + 2);
  key.append(path.substr(0, prefix.length));
  if (root) key.push_back('/');
  std::size_t i = 0;
  while (i < rest.size()) {
    if (is_separator(rest[i])) {
      ++i;
      continue;
    }
    const std::size_t n = segment_length(rest.substr(i));
    const std::string_view segment = rest.substr(i, n);
    i += n;
    if (segment == ".") continue;
    key.append(segment);
    key.push_back('/');
  }
  // Drop the "/" written after the last segment; the bare root stays "/".
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace duvrel::assets
