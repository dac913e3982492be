#include "net/json_escapes.h"

#include <cstdint>

#include "net/percent_encoding.h"

namespace duvrel::net {
namespace {

// The code unit of a \uXXXX escape starting at text[at] (the backslash), or -1.
int escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return -1;
    }
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

char simple_escape(char e) {
  switch (e) {
    case '"':
    case '\\':
    case '/':
      return e;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

}  // namespace

std::string repair_lone_surrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Backslashes occur only inside strings, where each starts one escape.
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    const int unit = escaped_unit(text, i);
    if (unit < 0) {
      out.append(text.substr(i, 2));
      i += 2;
    } else if (is_high(unit) && is_low(escaped_unit(text, i + 6))) {
      out.append(text.substr(i, 12));
      i += 12;
    } else {
      out.append(is_high(unit) || is_low(unit) ? std::string_view("\\ufffd") : text.substr(i, 6));
      i += 6;
    }
  }
  return out;
}

bool decode_json_string(std::string_view inner, std::string* value) {
  if (!is_valid_utf8(inner)) return false;
  if (value != nullptr) {
    value->clear();
    value->reserve(inner.size());
  }
  std::size_t run = 0;  // the first byte not yet copied
  std::size_t i = 0;
  while (i < inner.size()) {
    const auto c = static_cast<unsigned char>(inner[i]);
    if (c < 0x20 || c == '"') return false;
    if (c != '\\') {
      ++i;
      continue;
    }
    if (value != nullptr) value->append(inner.substr(run, i - run));
    if (i + 1 >= inner.size()) return false;
    if (const char simple = simple_escape(inner[i + 1]); simple != 0) {
      if (value != nullptr) value->push_back(simple);
      i += 2;
    } else {
      const int unit = escaped_unit(inner, i);
      if (unit < 0) return false;
      std::uint32_t code = static_cast<std::uint32_t>(unit);
      std::size_t used = 6;
      if (const int low = escaped_unit(inner, i + 6); is_high(unit) && is_low(low)) {
        code = 0x10000 + ((code - 0xD800) << 10) + static_cast<std::uint32_t>(low - 0xDC00);
        used = 12;
      } else if (is_high(unit) || is_low(unit)) {
        code = 0xFFFD;
      }
      if (value != nullptr) append_utf8(*value, code);
      i += used;
    }
    run = i;
  }
  if (value != nullptr) value->append(inner.substr(run));
  return true;
}

LongStrings find_long_strings(std::string_view text, std::size_t min_length) {
  LongStrings found;
  std::size_t token = 0;
  std::size_t copied = 0;  // the text before this is in `rest` (once there is a long string)
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Outside strings a quote always opens one (in any text the parser would accept).
    if (text[i] != '"') continue;
    std::size_t end = i + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    if (end >= text.size()) break;  // unterminated: the parser says so
    const std::size_t length = end - i - 1;
    if (length >= min_length) {
      found.rest.append(text.substr(copied, i + 1 - copied));
      found.spans.push_back(LongStrings::Span{token, i + 1, length});
      copied = end;
    }
    ++token;
    i = end;
  }
  if (!found.spans.empty()) found.rest.append(text.substr(copied));
  return found;
}

std::optional<std::size_t> LongStringFeed::next_span() {
  const std::size_t index = count_++;
  if (next_span_ >= spans_.size() || spans_[next_span_].token != index) return std::nullopt;
  return next_span_++;
}

bool LongStringFeed::decode(std::size_t span, std::string* value) const {
  const LongStrings::Span& at = spans_[span];
  return decode_json_string(text_.substr(at.begin, at.length), value);
}

LongStringFeed::Token LongStringFeed::next(std::string* value) {
  const std::optional<std::size_t> span = next_span();
  if (!span) return Token::short_one;
  return decode(*span, value) ? Token::long_one : Token::invalid;
}

}  // namespace duvrel::net
