#include "bridge/mime_type.h"

namespace duvrel::bridge {
namespace {

bool is_http_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_token_char(char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_token_char(c)) return false;
  }
  return true;
}

bool is_quoted_string_token_char(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == '\t' || (b >= 0x20 && b <= 0x7E) || b >= 0x80;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view trim_trailing_whitespace(std::string_view s) {
  while (!s.empty() && is_http_whitespace(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

Result<MimeType> parse_mime_type(std::string_view input) {
  while (!input.empty() && is_http_whitespace(input.front())) input.remove_prefix(1);
  input = trim_trailing_whitespace(input);

  const std::size_t slash = input.find('/');
  if (slash == std::string_view::npos) return make_error("no '/' in MIME type");
  const std::string_view type = input.substr(0, slash);
  if (!is_token(type)) return make_error("invalid MIME type");
  std::size_t pos = slash + 1;
  std::size_t semi = input.find(';', pos);
  const std::string_view subtype =
      trim_trailing_whitespace(input.substr(pos, semi == std::string_view::npos ? input.npos : semi - pos));
  if (!is_token(subtype)) return make_error("invalid MIME subtype");

  MimeType mime;
  mime.type = lower(type);
  mime.subtype = lower(subtype);
  pos = semi == std::string_view::npos ? input.size() : semi;

  while (pos < input.size()) {
    ++pos;  // the ';'
    while (pos < input.size() && is_http_whitespace(input[pos])) ++pos;
    std::size_t name_end = pos;
    while (name_end < input.size() && input[name_end] != ';' && input[name_end] != '=') ++name_end;
    const std::string name = lower(input.substr(pos, name_end - pos));
    pos = name_end;
    if (pos < input.size()) {
      if (input[pos] == ';') continue;
      ++pos;  // the '='
    }
    if (pos >= input.size()) break;
    std::string value;
    if (input[pos] == '"') {
      // A quoted string, with backslash escapes; whatever follows it up to ';' is dropped.
      ++pos;
      while (pos < input.size()) {
        const char c = input[pos];
        if (c == '\\') {
          ++pos;
          if (pos >= input.size()) {
            value.push_back('\\');
            break;
          }
          value.push_back(input[pos++]);
        } else if (c == '"') {
          ++pos;
          break;
        } else {
          value.push_back(c);
          ++pos;
        }
      }
      while (pos < input.size() && input[pos] != ';') ++pos;
    } else {
      std::size_t end = input.find(';', pos);
      if (end == std::string_view::npos) end = input.size();
      value = std::string(trim_trailing_whitespace(input.substr(pos, end - pos)));
      pos = end;
      if (value.empty()) continue;
    }
    bool value_ok = true;
    for (char c : value) value_ok = value_ok && is_quoted_string_token_char(c);
    bool seen = false;
    for (const auto& p : mime.parameters) seen = seen || p.first == name;
    if (is_token(name) && value_ok && !seen) mime.parameters.emplace_back(name, std::move(value));
  }
  return mime;
}

std::string MimeType::serialize() const {
  std::string out = essence();
  for (const auto& [name, value] : parameters) {
    out += ';';
    out += name;
    out += '=';
    if (is_token(value)) {
      out += value;
      continue;
    }
    out += '"';
    for (char c : value) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace duvrel::bridge
