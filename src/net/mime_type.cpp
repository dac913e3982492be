#include "net/mime_type.h"

#include <algorithm>

#include "net/ascii.h"

namespace duvrel::net {
namespace {

bool is_http_whitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Tab, space to "~", and every byte of a non-ASCII character.
bool is_quoted_string_token_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == '\t' || (u >= 0x20 && u <= 0x7E) || u >= 0x80;
}

std::string_view trim_trailing_whitespace(std::string_view s) {
  while (!s.empty() && is_http_whitespace(s.back())) s.remove_suffix(1);
  return s;
}

// Collects code points from `pos` up to (not including) any of `stops`.
std::string_view collect_until(std::string_view in, std::size_t& pos, std::string_view stops) {
  const std::size_t start = pos;
  while (pos < in.size() && stops.find(in[pos]) == std::string_view::npos) ++pos;
  return in.substr(start, pos - start);
}

// "collect an HTTP quoted string" with the extract-value flag set; `pos` is at the opening '"'.
std::string collect_quoted_value(std::string_view in, std::size_t& pos) {
  std::string value;
  ++pos;
  for (;;) {
    value.append(collect_until(in, pos, "\"\\"));
    if (pos >= in.size()) break;
    const char quote_or_backslash = in[pos++];
    if (quote_or_backslash == '\\') {
      if (pos >= in.size()) {
        value.push_back('\\');
        break;
      }
      value.push_back(in[pos++]);
    } else {
      break;
    }
  }
  return value;
}

}  // namespace

bool is_http_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

Result<MimeType> MimeType::parse(std::string_view input) {
  while (!input.empty() && is_http_whitespace(input.front())) input.remove_prefix(1);
  input = trim_trailing_whitespace(input);

  std::size_t pos = 0;
  const std::string_view type = collect_until(input, pos, "/");
  if (!is_http_token(type) || pos >= input.size()) return make_error("invalid MIME type");
  ++pos;
  const std::string_view subtype = trim_trailing_whitespace(collect_until(input, pos, ";"));
  if (!is_http_token(subtype)) return make_error("invalid MIME type");

  MimeType mime;
  mime.type_ = ascii_lowered(type);
  mime.subtype_ = ascii_lowered(subtype);

  while (pos < input.size()) {
    ++pos;  // the ';'
    while (pos < input.size() && is_http_whitespace(input[pos])) ++pos;
    std::string name = ascii_lowered(collect_until(input, pos, ";="));
    if (pos < input.size()) {
      if (input[pos] == ';') continue;
      ++pos;  // the '='
    }
    if (pos >= input.size()) break;
    std::string value;
    if (input[pos] == '"') {
      value = collect_quoted_value(input, pos);
      collect_until(input, pos, ";");
    } else {
      value = std::string(trim_trailing_whitespace(collect_until(input, pos, ";")));
      if (value.empty()) continue;
    }
    if (is_http_token(name) &&
        std::all_of(value.begin(), value.end(), is_quoted_string_token_char) &&
        !mime.parameter(name)) {
      mime.parameters_.emplace_back(std::move(name), std::move(value));
    }
  }
  return mime;
}

std::optional<std::string_view> MimeType::parameter(std::string_view name) const {
  for (const Parameter& p : parameters_) {
    if (p.first == name) return std::string_view(p.second);
  }
  return std::nullopt;
}

std::string MimeType::serialize() const {
  std::string out = essence();
  for (const auto& [name, value] : parameters_) {
    out.append(";").append(name).append("=");
    if (is_http_token(value)) {
      out.append(value);
      continue;
    }
    out.push_back('"');
    for (char c : value) {
      if (c == '"' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out;
}

}  // namespace duvrel::net
