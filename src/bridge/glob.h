// Glob patterns for window and web view labels: `*` matches any run of characters, `?` one
// character, `[...]` one character of a set (`[!...]` or `[^...]` negates; `a-z` ranges; a `]`
// first in the set is literal). Matching is case-sensitive and neither '/' nor a leading '.' is
// special, since labels are not paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace duvrel::bridge {

class Glob {
 public:
  // Fails on an unterminated `[` set or an empty one.
  static Result<Glob> compile(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& pattern() const { return pattern_; }

 private:
  struct Range {
    char32_t first;
    char32_t last;
  };
  struct Token {
    enum class Kind { literal, any_one, any_run, set } kind;
    char32_t literal = 0;
    bool negated = false;
    std::vector<Range> ranges;
  };

  bool token_matches(const Token& token, char32_t c) const;

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace duvrel::bridge
