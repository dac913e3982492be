// MIME types as the WHATWG MIME Sniffing Standard parses and serialises them; the endpoint reads
// the request's "Content-Type" with it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace duvrel::bridge {

struct MimeType {
  std::string type;     // lower case
  std::string subtype;  // lower case
  std::vector<std::pair<std::string, std::string>> parameters;  // names lower case, in order

  std::string essence() const { return type + "/" + subtype; }
  std::string serialize() const;
};

// "parse a MIME type"; fails where the standard returns failure.
Result<MimeType> parse_mime_type(std::string_view input);

}  // namespace duvrel::bridge
