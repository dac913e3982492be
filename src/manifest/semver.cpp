#include "manifest/semver.h"

namespace duvrel::manifest {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

Error version_error(std::string_view what, std::string_view text) {
  return make_error(std::string(what) + " in version \"" + std::string(text) + "\"");
}

// A numeric part: decimal digits, no leading zero, fits 64 bits.
Result<std::uint64_t> parse_number(std::string_view& rest, std::string_view text,
                                   std::string_view name) {
  std::size_t n = 0;
  while (n < rest.size() && is_digit(rest[n])) ++n;
  if (n == 0) return version_error("expected " + std::string(name) + " number", text);
  if (n > 1 && rest[0] == '0')
    return version_error("leading zero in " + std::string(name) + " number", text);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t digit = static_cast<std::uint64_t>(rest[i] - '0');
    if (value > (UINT64_MAX - digit) / 10)
      return version_error(std::string(name) + " number too large", text);
    value = value * 10 + digit;
  }
  rest.remove_prefix(n);
  return value;
}

Result<std::vector<std::string>> parse_identifiers(std::string_view part, std::string_view text,
                                                   bool pre_release) {
  std::vector<std::string> out;
  std::string_view what = pre_release ? "pre-release" : "build metadata";
  while (true) {
    std::size_t dot = part.find('.');
    std::string_view ident = part.substr(0, dot);
    if (ident.empty()) return version_error("empty " + std::string(what) + " identifier", text);
    bool numeric = true;
    for (char c : ident) {
      if (!is_ident_char(c))
        return version_error("invalid character in " + std::string(what) + " identifier", text);
      numeric = numeric && is_digit(c);
    }
    if (pre_release && numeric && ident.size() > 1 && ident[0] == '0')
      return version_error("leading zero in numeric pre-release identifier", text);
    out.emplace_back(ident);
    if (dot == std::string_view::npos) return out;
    part.remove_prefix(dot + 1);
  }
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  Version v;
  std::string_view rest = text;
  auto major = parse_number(rest, text, "major");
  if (!major) return major.error();
  if (rest.empty() || rest[0] != '.') return version_error("expected '.' after major", text);
  rest.remove_prefix(1);
  auto minor = parse_number(rest, text, "minor");
  if (!minor) return minor.error();
  if (rest.empty() || rest[0] != '.') return version_error("expected '.' after minor", text);
  rest.remove_prefix(1);
  auto patch = parse_number(rest, text, "patch");
  if (!patch) return patch.error();
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;

  std::size_t plus = rest.find('+');
  std::string_view before_build = rest.substr(0, plus);
  if (!before_build.empty()) {
    if (before_build[0] != '-')
      return version_error("unexpected character after patch number", text);
    auto pre = parse_identifiers(before_build.substr(1), text, true);
    if (!pre) return pre.error();
    v.pre_release = std::move(pre).value();
  }
  if (plus != std::string_view::npos) {
    auto build = parse_identifiers(rest.substr(plus + 1), text, false);
    if (!build) return build.error();
    v.build = std::move(build).value();
  }
  return v;
}

}  // namespace duvrel::manifest
