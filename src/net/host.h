// The URL Standard's host parser and serialiser: domains (ASCII only), IPv4 in all its
// historical spellings, IPv6, and the opaque hosts of non-special schemes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace duvrel::net {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Parses `input` (already stripped of tabs and newlines, valid UTF-8) as a host and returns its
// serialisation: a lower-case domain, a dotted-decimal IPv4 address, a bracketed compressed
// IPv6 address, or a percent-encoded opaque host when `is_opaque` (non-special schemes).
// Domains that are not pure ASCII after percent-decoding, or that carry an "xn--" label, need
// IDNA processing, which this parser does not do: they fail with "unsupported non-ASCII host".
Result<std::string> parse_host(std::string_view input, bool is_opaque);
// The same, written into `out` (which holds nothing useful after a failure).
Result<Unit> parse_host(std::string_view input, bool is_opaque, std::string& out);

// The IPv4 parser: one to four dot-separated numbers, each decimal, octal (leading 0) or hex
// (leading 0x), the last one filling the remaining bytes.
Result<std::uint32_t> parse_ipv4(std::string_view input);

// The IPv6 parser for the text between the brackets, including "::" compression and a
// trailing dotted IPv4 part.
Result<Ipv6Address> parse_ipv6(std::string_view input);

// True when the last label of a domain looks numeric, which makes the host an IPv4 address
// (or a failure) instead of a domain.
bool ends_in_a_number(std::string_view domain);

std::string serialize_ipv4(std::uint32_t address);
// Lower-case hex, the first longest run of two or more zero pieces compressed, no brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace duvrel::net
