#include "net/host.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "net/ascii.h"
#include "net/percent_encoding.h"

namespace duvrel::net {

namespace {

// Anything at or above this is too big for any IPv4 part; saturating here keeps arbitrarily
// long digit strings from overflowing while still failing them.
constexpr std::uint64_t kIpv4Saturation = std::uint64_t{1} << 32;

constexpr bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

constexpr bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// What the domain pass must look at; every other byte (lower-case letters, digits, most
// punctuation) is kept as it is.
enum DomainByte : std::uint8_t {
  kPlain = 0,
  kUpper = 1,      // lower-cased
  kDash = 2,       // may end an "xn--" prefix
  kForbidden = 4,  // a forbidden domain code point, '%' included
  kNonAscii = 8,
};
constexpr auto kDomainBytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    if (c >= 0x80) {
      table[c] = kNonAscii;
    } else if (is_forbidden_domain_code_point(b)) {
      table[c] = kForbidden;
    } else if (c >= 'A' && c <= 'Z') {
      table[c] = kUpper;
    } else if (c == '-') {
      table[c] = kDash;
    }
  }
  return table;
}();

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::string_view> split_on_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// The IPv4 number parser; nullopt is failure. Values are saturated at kIpv4Saturation.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    const int digit = hex_digit(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    value = value * radix + static_cast<unsigned>(digit);
    if (value > kIpv4Saturation) value = kIpv4Saturation;
  }
  return value;
}

Result<Unit> parse_opaque_host(std::string_view input, std::string& out) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
      return make_error("invalid host");
    }
  }
  out.clear();
  percent_encode_append(out, input, EncodeSet::kC0Control);
  return Unit{};
}

// Domain to ASCII and the domain checks in one pass, for the inputs this parser supports: an
// ASCII domain without any "xn--" label is just lower-cased (the standard's own shortcut).
// Everything else would need the IDNA mapping tables, so it fails closed. Special hosts are
// percent-decoded first, so %41 is "a" and %2F is a '/' (which is then forbidden): until
// `decoded`, a '%' starts the pass over on the decoded text.
Result<Unit> domain_to_ascii(std::string_view domain, bool decoded, std::string& out) {
  out.assign(domain);
  bool unsupported = false;
  bool forbidden = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    switch (kDomainBytes[c]) {
      case kPlain:
        break;
      case kUpper:
        out[i] = ascii_lower(out[i]);
        break;
      case kDash:
        // An "xn--" label, seen at its fourth character.
        if (i >= 3 && out[i - 3] == 'x' && out[i - 2] == 'n' && out[i - 1] == '-' &&
            (i == 3 || out[i - 4] == '.')) {
          unsupported = true;
        }
        break;
      case kForbidden:
        if (c == '%' && !decoded) return domain_to_ascii(percent_decode(domain), true, out);
        forbidden = true;
        break;
      default:
        unsupported = true;
        break;
    }
  }
  if (unsupported) return make_error("unsupported non-ASCII host");
  if (out.empty()) return make_error("empty host");
  if (forbidden) return make_error("invalid host");
  return Unit{};
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  // The last label; a trailing dot ends the domain without starting another label.
  std::size_t dot = domain.rfind('.');
  if (dot == domain.size() - 1) {
    if (dot == 0 || domain.empty()) return false;
    domain.remove_suffix(1);
    dot = domain.rfind('.');
  }
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  // Every number form (decimal, octal "0...", hex "0x...") begins with a digit.
  if (last.empty() || !is_ascii_digit(last.front())) return false;
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

Result<std::uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return make_error("invalid IPv4 address");

  std::vector<std::uint64_t> numbers;
  numbers.reserve(parts.size());
  for (std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return make_error("invalid IPv4 address");
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return make_error("invalid IPv4 address");
  }
  // The last number fills the 5 - n low-order bytes.
  const unsigned last_bytes = 5 - static_cast<unsigned>(numbers.size());
  const std::uint64_t last_limit = std::uint64_t{1} << (8 * last_bytes);
  if (numbers.back() >= last_limit) return make_error("invalid IPv4 address");

  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

Result<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };
  const Error invalid = make_error("invalid IPv6 address");

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return invalid;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }

  while (at(pointer) != -1) {
    if (piece_index == 8) return invalid;
    if (at(pointer) == ':') {
      if (compress) return invalid;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }

    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && at(pointer) != -1 && hex_digit(static_cast<char>(at(pointer))) >= 0) {
      value = value * 0x10 + static_cast<unsigned>(hex_digit(static_cast<char>(at(pointer))));
      ++pointer;
      ++length;
    }

    if (at(pointer) == '.') {
      if (length == 0) return invalid;
      pointer -= length;
      if (piece_index > 6) return invalid;
      int numbers_seen = 0;
      while (at(pointer) != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return invalid;
          }
        }
        if (at(pointer) == -1 || !is_ascii_digit(static_cast<char>(at(pointer)))) return invalid;
        while (at(pointer) != -1 && is_ascii_digit(static_cast<char>(at(pointer)))) {
          const unsigned number = static_cast<unsigned>(at(pointer) - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return invalid;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return invalid;
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return invalid;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (at(pointer) == -1) return invalid;
    } else if (at(pointer) != -1) {
      return invalid;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }

  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return invalid;
  }
  return address;
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
  return out;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of at least two zero pieces becomes "::".
  std::optional<std::size_t> compress;
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_length = j - i;
      compress = i;
    }
    i = j;
  }

  static constexpr char kLowerHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress && *compress == i) {
      out += (i == 0) ? "::" : ":";
      ignore0 = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned nibble = (address[i] >> shift) & 0xF;
      if (nibble != 0 || started || shift == 0) {
        out.push_back(kLowerHex[nibble]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

Result<Unit> parse_host(std::string_view input, bool is_opaque, std::string& out) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return make_error("invalid IPv6 address");
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return address.error();
    out = "[" + serialize_ipv6(*address) + "]";
    return Unit{};
  }
  if (is_opaque) return parse_opaque_host(input, out);
  if (input.empty()) return make_error("empty host");

  if (auto ascii = domain_to_ascii(input, false, out); !ascii) return ascii;
  if (ends_in_a_number(out)) {
    auto address = parse_ipv4(out);
    if (!address) return address.error();
    out = serialize_ipv4(*address);
  }
  return Unit{};
}

Result<std::string> parse_host(std::string_view input, bool is_opaque) {
  std::string out;
  if (auto parsed = parse_host(input, is_opaque, out); !parsed) return parsed.error();
  return out;
}

}  // namespace duvrel::net
