#include "net/percent_encoding.h"

#include <algorithm>
#include <cstddef>

namespace duvrel::net {

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The sets as the standard lists them; looked up through the table below.
constexpr bool encodes(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  if (set == EncodeSet::kC0Control) return false;

  if (set == EncodeSet::kFragment) {
    return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
  }

  const bool query = c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
  if (set == EncodeSet::kQuery) return query;
  if (set == EncodeSet::kSpecialQuery) return query || c == '\'';

  const bool path = query || c == '?' || c == '`' || c == '{' || c == '}';
  if (set == EncodeSet::kPath) return path;

  const bool userinfo = path || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                        (c >= '[' && c <= '^') || c == '|';
  if (set == EncodeSet::kUserinfo) return userinfo;

  // kComponent
  return userinfo || (c >= '$' && c <= '&') || c == '+' || c == ',';
}

constexpr std::size_t kEncodeSets = static_cast<std::size_t>(EncodeSet::kComponent) + 1;

// One row of 256 flags per set, made by the compiler from `encodes`.
struct EncodeTable {
  bool encoded[kEncodeSets][256] = {};
  constexpr EncodeTable() {
    for (std::size_t set = 0; set < kEncodeSets; ++set) {
      for (unsigned c = 0; c < 256; ++c) {
        encoded[set][c] = encodes(static_cast<unsigned char>(c), static_cast<EncodeSet>(set));
      }
    }
  }
};
constexpr EncodeTable kEncodeTable;

}  // namespace

bool in_encode_set(unsigned char c, EncodeSet set) {
  return kEncodeTable.encoded[static_cast<std::size_t>(set)][c];
}

void percent_encode_append(std::string& out, std::string_view input, EncodeSet set) {
  const bool* encoded = kEncodeTable.encoded[static_cast<std::size_t>(set)];
  std::size_t i = 0;
  while (i < input.size()) {
    // A run that stays as it is goes in whole; each byte of the set becomes %XX.
    std::size_t run = i;
    while (run < input.size() && !encoded[static_cast<unsigned char>(input[run])]) ++run;
    out.append(input.substr(i, run - i));
    if (run == input.size()) break;
    const auto c = static_cast<unsigned char>(input[run]);
    const char escape[3] = {'%', kUpperHex[c >> 4], kUpperHex[c & 0xF]};
    out.append(escape, 3);
    i = run + 1;
  }
}

std::string percent_encode(std::string_view input, EncodeSet set) {
  std::string out;
  out.reserve(input.size());
  percent_encode_append(out, input, set);
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  std::size_t i = 0;
  while (i < input.size()) {
    // The text up to the next '%' as it is, then the escape.
    const std::size_t percent = std::min(input.find('%', i), input.size());
    out.append(input.substr(i, percent - i));
    i = percent;
    if (i == input.size()) break;
    if (i + 2 < input.size()) {
      const int hi = hex_value(static_cast<unsigned char>(input[i + 1]));
      const int lo = hex_value(static_cast<unsigned char>(input[i + 2]));
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 3;
        continue;
      }
    }
    out.push_back('%');
    ++i;
  }
  return out;
}

// The Encoding Standard's UTF-8 decoder, except that a completed sequence is copied through
// as its original bytes (they are exactly its UTF-8 encoding) instead of being rebuilt.
std::string utf8_sanitize(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  std::size_t needed = 0;
  std::size_t seen = 0;
  std::size_t start = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;

  std::size_t i = 0;
  while (i < input.size()) {
    const auto b = static_cast<unsigned char>(input[i]);
    if (needed == 0) {
      start = i;
      if (b <= 0x7F) {
        out.push_back(static_cast<char>(b));
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
      } else {
        out.append(kReplacementCharacter);
      }
      ++i;
      continue;
    }
    if (b < lower || b > upper) {
      // The sequence so far is a maximal invalid subpart; this byte starts afresh.
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.append(kReplacementCharacter);
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    ++seen;
    ++i;
    if (seen == needed) {
      out.append(input.substr(start, i - start));
      needed = seen = 0;
    }
  }
  if (needed != 0) out.append(kReplacementCharacter);
  return out;
}

bool is_valid_utf8(std::string_view input) {
  // The same rules as utf8_sanitize, without building anything: a message's long string is
  // checked where it lies.
  std::size_t i = 0;
  while (i < input.size()) {
    const auto b = static_cast<unsigned char>(input[i]);
    if (b <= 0x7F) {
      ++i;
      continue;
    }
    std::size_t needed = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      needed = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed = 2;
      if (b == 0xE0) lower = 0xA0;
      if (b == 0xED) upper = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed = 3;
      if (b == 0xF0) lower = 0x90;
      if (b == 0xF4) upper = 0x8F;
    } else {
      return false;
    }
    if (input.size() - i - 1 < needed) return false;
    for (std::size_t k = 1; k <= needed; ++k) {
      const auto c = static_cast<unsigned char>(input[i + k]);
      if (c < (k == 1 ? lower : 0x80) || c > (k == 1 ? upper : 0xBF)) return false;
    }
    i += needed + 1;
  }
  return true;
}

}  // namespace duvrel::net
