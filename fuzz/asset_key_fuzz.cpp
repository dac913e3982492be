// Feeds arbitrary path texts to the asset key function. Checked for every input:
//  - segments: after any path without a prefix (here "a/" put in front), the key is "/" and the
//    path's segments joined by "/", where "/" and "\" both separate, empty and "." segments
//    are dropped and everything else (".." included) stays as written;
//  - a drive or share prefix stays as written, backslashes included: the key is some first
//    bytes of the path as they are, then the rest of the path by the segment rule above;
//  - making a key from a key without a prefix changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "assets/asset_key.h"

namespace {

using duvrel::assets::asset_key_from_path;

[[noreturn]] void fail(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s\n  input:  %.*s\n  detail: %.*s\n", what,
               static_cast<int>(input.size()), input.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// "/" before each segment that counts.
std::string segments_of(std::string_view path) {
  std::string out;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t end = i;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view segment = path.substr(i, end - i);
    if (!segment.empty() && segment != ".") out.append("/").append(segment);
    i = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);

  const std::string relative = asset_key_from_path("a/" + std::string(path));
  if (relative != "/a" + segments_of(path)) fail("segments of a relative path", path, relative);

  const std::string key = asset_key_from_path(path);
  if (key.empty()) fail("empty key", path, key);
  // Without a prefix the key is its own key. (Not so for every prefix: a verbatim prefix with an
  // empty name, "//?/", loses its last "/" to the rule that drops the one after the last
  // segment, and what is left is no prefix.)
  if (key.size() < 2 || !is_separator(key[1])) {
    if (key.front() == '/' && asset_key_from_path(key) != key) {
      fail("not a fixed point", path, asset_key_from_path(key));
    }
  }

  // The key is the path's first bytes, kept as written (a drive or share prefix, possibly
  // none), then the rest of the path by the segment rule: "/" and the segments when the rest is
  // rooted, the segments alone after a drive without a root ("C:a"), and a root with no
  // segments dropped after a prefix. The prefix ends at a separator, after "X:", or at the end.
  const std::size_t common = [&] {
    std::size_t n = 0;
    while (n < key.size() && n < path.size() && key[n] == path[n]) ++n;
    return n;
  }();
  bool explained = false;
  for (std::size_t p = 0; p <= common && !explained; ++p) {
    if (p != 0 && p != 2 && p != path.size() && !is_separator(path[p]) && p != common) continue;
    const std::string_view rest = path.substr(p);
    const std::string segments = segments_of(rest);
    const std::string_view tail = std::string_view(key).substr(p);
    const bool rooted = !rest.empty() && is_separator(rest.front());
    if (p == 0) {
      explained = tail == (segments.empty() ? "/" : segments);
    } else if (rooted || segments.empty()) {
      explained = tail == segments;
    } else {
      explained = tail == std::string_view(segments).substr(1);
    }
  }
  if (!explained) fail("key is not a kept prefix and the path's segments", path, key);
  return 0;
}
