// MIME types as the WHATWG MIME Sniffing Standard parses and serialises them: a lower-case type
// and subtype of HTTP token characters, and parameters with lower-case names, where the first of
// a repeated name wins and invalid ones are dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace duvrel::net {

class MimeType {
 public:
  using Parameter = std::pair<std::string, std::string>;

  // "parse a MIME type"; an input it rejects gives the error "invalid MIME type".
  static Result<MimeType> parse(std::string_view input);

  const std::string& type() const { return type_; }
  const std::string& subtype() const { return subtype_; }
  // type "/" subtype, without parameters: "text/html".
  std::string essence() const { return type_ + "/" + subtype_; }
  // In input order.
  const std::vector<Parameter>& parameters() const { return parameters_; }
  std::optional<std::string_view> parameter(std::string_view name) const;

  // "text/html;charset=utf-8"; values that are not all token characters are quoted.
  std::string serialize() const;

  friend bool operator==(const MimeType&, const MimeType&) = default;

 private:
  MimeType() = default;

  std::string type_;
  std::string subtype_;
  std::vector<Parameter> parameters_;
};

// The standard's HTTP token code points: letters, digits and !#$%&'*+-.^_`|~.
bool is_http_token(std::string_view text);

}  // namespace duvrel::net
