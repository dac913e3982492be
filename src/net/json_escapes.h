// JSON text as JavaScript writes it, and its long strings read without a parser's copies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duvrel::net {

// The text with every \u escape of an unpaired UTF-16 surrogate replaced by \ufffd; everything
// else as it is. A JavaScript string may hold half of a surrogate pair, which JSON.stringify and
// the browsers write as such an escape, and JSON parsers refuse.
std::string repair_lone_surrogates(std::string_view text);

// The value of a JSON string from the text between its quotes: escapes decoded, the escape of
// a lone surrogate read as U+FFFD. False when it is no valid JSON string (a raw control
// character, invalid UTF-8, a bad escape). With `value` null the text is only checked.
bool decode_json_string(std::string_view inner, std::string* value);

// A JSON text with its long strings taken out. A general parser keeps two growing copies of a
// string while it reads one (the value and the raw token), so a message's one long string
// would cost several times its size; here each string of at least `min_length` bytes between
// its quotes stands in `rest` as "", and its place in the text is kept, to be decoded once,
// when the parser gets to it. Strings are counted in text order, object keys included.
inline constexpr std::size_t kLongJsonString = std::size_t{64} << 10;
struct LongStrings {
  struct Span {
    std::size_t token = 0;  // which string of the text
    std::size_t begin = 0;  // the text between the quotes
    std::size_t length = 0;
  };
  std::string rest;
  std::vector<Span> spans;
};
LongStrings find_long_strings(std::string_view text, std::size_t min_length);

// Hands a parser of `rest` the long strings in turn. Call next() for every string the parser
// reads (keys included), in order.
class LongStringFeed {
 public:
  LongStringFeed(std::string_view text, const std::vector<LongStrings::Span>& spans)
      : text_(text), spans_(spans) {}
  enum class Token { short_one, long_one, invalid };
  // For a long one, `value` (when not null) gets its decoded value.
  Token next(std::string* value);
  // The same, without decoding: the long one's index in `spans`, for decode() later.
  std::optional<std::size_t> next_span();
  bool decode(std::size_t span, std::string* value) const;

 private:
  std::string_view text_;
  const std::vector<LongStrings::Span>& spans_;
  std::size_t count_ = 0;
  std::size_t next_span_ = 0;
};

}  // namespace duvrel::net
