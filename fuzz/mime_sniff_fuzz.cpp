// Feeds arbitrary bytes to the MIME sniffer. Checked for every input:
//  - a sniffed type is a MIME type in canonical form, without parameters;
//  - the HTML signatures win whatever follows them: the input put behind leading whitespace,
//    one of the signatures in a letter case chosen by the input, and a space or ">", sniffs as
//    "text/html" (HTML is the first rule, and these bytes lie within the resource header).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/ascii.h"
#include "net/mime_sniff.h"
#include "net/mime_type.h"

namespace {

using duvrel::net::MimeType;
using duvrel::net::sniff_mime_type;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %s\n  detail: %.*s\n", what,
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

constexpr std::string_view kSignatures[] = {"<!DOCTYPE HTML",
                                            "<HTML",
                                            "<HEAD",
                                            "<SCRIPT",
                                            "<IFRAME",
                                            "<H1",
                                            "<DIV",
                                            "<FONT",
                                            "<TABLE",
                                            "<A",
                                            "<STYLE",
                                            "<TITLE",
                                            "<B",
                                            "<BODY",
                                            "<BR",
                                            "<P",
                                            "<!--"};
constexpr char kWhitespace[] = {'\t', '\n', '\f', '\r', ' '};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const auto type = sniff_mime_type(bytes)) {
    const auto parsed = MimeType::parse(*type);
    if (!parsed) fail("sniffed type does not parse", *type);
    if (parsed->serialize() != *type || !parsed->parameters().empty()) {
      fail("sniffed type is not canonical", *type);
    }
  }

  // The first bytes choose the whitespace, the signature and its case; the rest follows.
  if (size < 3) return 0;
  std::vector<std::uint8_t> html;
  for (std::size_t i = 0; i < data[0] % 16; ++i)
    html.push_back(kWhitespace[(data[1] >> (i % 4)) % 5]);
  const std::string_view signature = kSignatures[data[2] % std::size(kSignatures)];
  for (std::size_t i = 0; i < signature.size(); ++i) {
    char c = signature[i];
    if ((data[1] + i) & 1) c = duvrel::net::ascii_lower(c);
    html.push_back(static_cast<std::uint8_t>(c));
  }
  html.push_back(data[0] & 0x80 ? '>' : ' ');
  html.insert(html.end(), data + 3, data + size);
  const auto type = sniff_mime_type(html);
  if (type != std::optional<std::string_view>("text/html")) {
    fail("an HTML signature is not sniffed as HTML",
         std::string_view(reinterpret_cast<const char*>(html.data()),
                          std::min<std::size_t>(html.size(), 64)));
  }
  return 0;
}
