#include "assets/content_security_policy.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "net/ascii.h"

namespace duvrel::assets {
namespace {

struct Directive {
  std::string name;  // lower case: directive names are case-insensitive
  std::vector<std::string> sources;
};

constexpr std::string_view kWhitespace = " \t\n\f\r";

bool is_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// Printable ASCII without the characters that separate sources and directives.
bool is_source(std::string_view source) {
  return !source.empty() && std::all_of(source.begin(), source.end(), [](char c) {
    return c > ' ' && c < 0x7F && c != ';' && c != ',';
  });
}

Result<Directive> make_directive(std::string_view name, std::vector<std::string> sources) {
  if (!is_name(name))
    return make_error("invalid content security policy directive: " + std::string(name));
  for (const std::string& s : sources) {
    if (!is_source(s)) return make_error("invalid content security policy source: " + s);
  }
  return Directive{net::ascii_lowered(name), std::move(sources)};
}

// One policy text: directives separated by ";", each a name and its sources separated by
// whitespace. Empty directives are dropped; a repeated directive is ignored, as browsers do.
Result<std::vector<Directive>> parse_text(std::string_view text) {
  std::vector<Directive> out;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(';'), text.size());
    std::string_view part = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    std::vector<std::string_view> tokens;
    for (;;) {
      const std::size_t start = part.find_first_not_of(kWhitespace);
      if (start == std::string_view::npos) break;
      part.remove_prefix(start);
      const std::size_t stop = std::min(part.find_first_of(kWhitespace), part.size());
      tokens.push_back(part.substr(0, stop));
      part.remove_prefix(stop);
    }
    if (tokens.empty()) continue;
    auto d = make_directive(tokens[0], std::vector<std::string>(tokens.begin() + 1, tokens.end()));
    if (!d) return d.error();
    const bool seen =
        std::any_of(out.begin(), out.end(), [&](const Directive& x) { return x.name == d->name; });
    if (!seen) out.push_back(std::move(d).value());
  }
  return out;
}

Result<std::vector<Directive>> directives_of(const ContentSecurityPolicy& policy) {
  if (const auto* text = std::get_if<std::string>(&policy)) return parse_text(*text);
  std::vector<Directive> out;
  for (const auto& [name, sources] : std::get<1>(policy)) {
    auto d = make_directive(name, sources);
    if (!d) return d.error();
    const bool seen =
        std::any_of(out.begin(), out.end(), [&](const Directive& x) { return x.name == d->name; });
    if (seen) return make_error("content security policy directive given twice: " + d->name);
    out.push_back(std::move(d).value());
  }
  return out;
}

bool may_modify(const PolicyModification& modification, std::string_view directive) {
  if (const bool* all = std::get_if<bool>(&modification)) return !*all;
  const auto& kept = std::get<std::vector<std::string>>(modification);
  return std::none_of(kept.begin(), kept.end(),
                      [&](const std::string& k) { return net::ascii_lowered(k) == directive; });
}

Directive* find(std::vector<Directive>& directives, std::string_view name) {
  auto it = std::find_if(directives.begin(), directives.end(),
                         [&](const Directive& d) { return d.name == name; });
  return it == directives.end() ? nullptr : &*it;
}

}  // namespace

Result<std::string> policy_header_value(const ContentSecurityPolicy& policy,
                                        const PolicyModification& modification,
                                        std::span<const PolicyHash> hashes) {
  auto parsed = directives_of(policy);
  if (!parsed) return parsed.error();
  std::vector<Directive> directives = std::move(parsed).value();

  for (const PolicyHash& hash : hashes) {
    const std::string_view name =
        hash.kind == PolicyHash::Kind::script ? "script-src" : "style-src";
    if (!is_source(hash.source))
      return make_error("invalid content security policy source: " + std::string(hash.source));
    if (!may_modify(modification, name)) continue;
    Directive* d = find(directives, name);
    if (d == nullptr) {
      const Directive* fallback = find(directives, "default-src");
      if (fallback == nullptr) continue;
      directives.push_back(Directive{std::string(name), fallback->sources});
      d = &directives.back();
    }
    // 'none' stands alone in its directive; a source added to it replaces it.
    std::erase_if(d->sources,
                  [](const std::string& s) { return net::ascii_lowered(s) == "'none'"; });
    if (std::find(d->sources.begin(), d->sources.end(), hash.source) == d->sources.end()) {
      d->sources.emplace_back(hash.source);
    }
  }

  std::string out;
  for (const Directive& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const std::string& s : d.sources) out.append(" ").append(s);
  }
  return out;
}

}  // namespace duvrel::assets
