// Feeds arbitrary bytes to the MIME-type parser. A type it accepts must be in the standard's
// canonical form (lower-case token type and subtype, lower-case token parameter names, each name
// once), and its serialisation must parse back to the same type and serialise alike.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "net/mime_type.h"

namespace {

using duvrel::net::is_http_token;
using duvrel::net::MimeType;

[[noreturn]] void fail(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s\n  input:  %.*s\n  detail: %.*s\n", what,
               static_cast<int>(input.size()), input.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

bool is_lower(std::string_view s) {
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto parsed = MimeType::parse(input);
  if (!parsed) {
    if (parsed.error().message != "invalid MIME type")
      fail("unexpected error text", input, parsed.error().message);
    return 0;
  }
  const MimeType& type = *parsed;
  if (!is_http_token(type.type()) || !is_lower(type.type()))
    fail("type is not a lower-case token", input, type.type());
  if (!is_http_token(type.subtype()) || !is_lower(type.subtype())) {
    fail("subtype is not a lower-case token", input, type.subtype());
  }
  if (type.essence() != type.type() + "/" + type.subtype()) fail("essence", input, type.essence());

  std::set<std::string> names;
  for (const auto& [name, value] : type.parameters()) {
    if (!is_http_token(name) || !is_lower(name))
      fail("parameter name is not a lower-case token", input, name);
    if (!names.insert(name).second) fail("parameter name given twice", input, name);
    if (type.parameter(name) != std::string_view(value)) fail("parameter lookup", input, name);
  }

  const std::string text = type.serialize();
  const auto again = MimeType::parse(text);
  if (!again) fail("serialisation does not parse", input, text);
  if (!(*again == type)) fail("serialisation parses to another type", input, text);
  if (again->serialize() != text)
    fail("serialisation is not a fixed point", input, again->serialize());
  return 0;
}
