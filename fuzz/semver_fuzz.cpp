// Feeds arbitrary bytes to the semantic-version parser and checks it against the Semantic
// Versioning 2.0.0 grammar, written out independently below: the parser accepts exactly the
// texts the grammar allows, and an accepted version written back gives the very same text
// (the grammar has one spelling per version).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "manifest/semver.h"

namespace {

using duvrel::manifest::parse_version;
using duvrel::manifest::Version;

[[noreturn]] void fail(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s\n  input:  %.*s\n  detail: %.*s\n", what,
               static_cast<int>(input.size()), input.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

bool all_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

// <numeric identifier>: "0", or digits without a leading zero; and it must fit 64 bits here.
bool numeric(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  return s.size() < 20 || (s.size() == 20 && s <= "18446744073709551615");
}

bool identifier_chars(std::string_view s) {
  for (char c : s) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return !s.empty();
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

bool grammar_allows(std::string_view text) {
  std::string_view core = text;
  std::string_view build, pre;
  bool has_build = false, has_pre = false;
  if (const std::size_t plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    has_build = true;
  }
  if (const std::size_t dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    has_pre = true;
  }
  const auto parts = split(core, '.');
  if (parts.size() != 3) return false;
  for (std::string_view p : parts) {
    if (!numeric(p)) return false;
  }
  if (has_pre) {
    for (std::string_view id : split(pre, '.')) {
      if (!identifier_chars(id)) return false;
      if (all_digits(id) && id.size() > 1 && id[0] == '0') return false;
    }
  }
  if (has_build) {
    for (std::string_view id : split(build, '.')) {
      if (!identifier_chars(id)) return false;
    }
  }
  return true;
}

std::string join(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) {
    if (!out.empty()) out.push_back('.');
    out += id;
  }
  return out;
}

std::string write(const Version& v) {
  std::string out =
      std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  if (!v.pre_release.empty()) out += "-" + join(v.pre_release);
  if (!v.build.empty()) out += "+" + join(v.build);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto version = parse_version(input);
  const bool allowed = grammar_allows(input);
  if (version.ok() != allowed) {
    fail(allowed ? "a valid version is refused" : "an invalid version is accepted", input,
         version.ok() ? write(*version) : version.error().message);
  }
  if (version && write(*version) != input) fail("written back differently", input, write(*version));
  return 0;
}
