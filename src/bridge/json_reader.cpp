#include "bridge/json_reader.h"

#include <string>
#include <utility>
#include <vector>

#include "net/json_escapes.h"
#include "net/percent_encoding.h"

namespace duvrel::bridge {
namespace {

using json = nlohmann::json;

// Builds the value from parser events, refusing to open a container past the depth limit.
class DepthLimitedBuilder {
 public:
  DepthLimitedBuilder(json& root, std::size_t max_depth, net::LongStringFeed& feed)
      : root_(root), max_depth_(max_depth), feed_(feed) {}

  bool null() { return add(nullptr); }
  bool boolean(bool v) { return add(v); }
  bool number_integer(json::number_integer_t v) { return add(v); }
  bool number_unsigned(json::number_unsigned_t v) { return add(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return add(v); }
  bool string(json::string_t& v) { return take_long(v) && add(std::move(v)); }
  bool binary(json::binary_t& v) { return add(json::binary(std::move(v))); }

  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool key(json::string_t& k) {
    if (!take_long(k)) return false;
    slot_ = &(*stack_.back())[std::move(k)];
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    error_ = ex.what();
    // The library prefixes its own id ("[json.exception.parse_error.101] "); pages get the
    // message itself.
    if (!error_.empty() && error_.front() == '[') {
      if (std::size_t end = error_.find("] "); end != std::string::npos) error_.erase(0, end + 2);
    }
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  template <class V>
  json* place(V&& v) {
    if (stack_.empty()) {
      root_ = json(std::forward<V>(v));
      return &root_;
    }
    json* parent = stack_.back();
    if (parent->is_array()) {
      parent->emplace_back(std::forward<V>(v));
      return &parent->back();
    }
    *slot_ = json(std::forward<V>(v));
    return slot_;
  }
  template <class V>
  bool add(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  bool open(json::value_t type) {
    if (stack_.size() >= max_depth_) {
      error_ = "JSON nested deeper than " + std::to_string(max_depth_) + " levels";
      return false;
    }
    stack_.push_back(place(json(type)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  // A string that was taken out of the text as long gets its value from the feed.
  bool take_long(std::string& v) {
    if (feed_.next(&v) != net::LongStringFeed::Token::invalid) return true;
    error_ = "invalid string in JSON";
    return false;
  }

  json& root_;
  std::size_t max_depth_;
  net::LongStringFeed& feed_;
  std::vector<json*> stack_;
  json* slot_ = nullptr;
  std::string error_;
};

// The same parser events, counted for depth and otherwise dropped.
class DepthChecker {
 public:
  DepthChecker(std::size_t max_depth, net::LongStringFeed& feed)
      : max_depth_(max_depth), feed_(feed) {}

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, const json::string_t&) { return true; }
  bool string(json::string_t&) { return checked(); }
  bool binary(json::binary_t&) { return true; }
  bool start_object(std::size_t) { return ++depth_ <= max_depth_; }
  bool start_array(std::size_t) { return ++depth_ <= max_depth_; }
  bool key(json::string_t&) { return checked(); }
  bool end_object() { return --depth_, true; }
  bool end_array() { return --depth_, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  bool checked() { return feed_.next(nullptr) != net::LongStringFeed::Token::invalid; }

  std::size_t max_depth_;
  net::LongStringFeed& feed_;
  std::size_t depth_ = 0;
};

// A text refused only for a lone surrogate's escape, with those escapes read as U+FFFD (as the
// DevTools layer reads the browser's messages); nothing for any other text. Rare, so the
// repaired copy costs nothing on the usual path.
std::optional<std::string> repaired(std::string_view text) {
  std::string repaired = net::repair_lone_surrogates(text);
  if (repaired == text) return std::nullopt;
  return repaired;
}

// The parser reads the text without its long strings, which the builder takes from the feed.
Result<json> build_json(std::string_view text, std::size_t max_depth) {
  const net::LongStrings lifted = net::find_long_strings(text, net::kLongJsonString);
  const std::string_view parsed = lifted.spans.empty() ? text : std::string_view(lifted.rest);
  net::LongStringFeed feed(text, lifted.spans);
  json root;
  DepthLimitedBuilder builder(root, max_depth, feed);
  const char* begin = parsed.data();
  const bool ok = json::sax_parse(begin, begin + parsed.size(), &builder);
  if (!ok) {
    return make_error(builder.error().empty() ? std::string("invalid JSON") : builder.error());
  }
  return root;
}

bool depth_checked(std::string_view text, std::size_t max_depth) {
  const net::LongStrings lifted = net::find_long_strings(text, net::kLongJsonString);
  const std::string_view parsed = lifted.spans.empty() ? text : std::string_view(lifted.rest);
  net::LongStringFeed feed(text, lifted.spans);
  DepthChecker checker(max_depth, feed);
  const char* begin = parsed.data();
  return json::sax_parse(begin, begin + parsed.size(), &checker);
}

}  // namespace

Result<Unit> check_json(std::string_view text, std::size_t max_depth) {
  if (depth_checked(text, max_depth)) return Unit{};
  if (std::optional<std::string> repair = repaired(text);
      repair && depth_checked(*repair, max_depth)) {
    return Unit{};
  }
  // Failures are rare: the builder finds them again, with its message.
  Result<json> value = read_json(text, max_depth);
  if (value) return make_error("invalid JSON");  // cannot happen: both see the same events
  return value.error();
}

Result<json> read_json(std::string_view text, std::size_t max_depth) {
  Result<json> value = build_json(text, max_depth);
  if (value) return value;
  if (std::optional<std::string> repair = repaired(text)) {
    if (Result<json> second = build_json(*repair, max_depth)) return second;
  }
  return value;
}

namespace {

// A string as the library writes it (quotes, backslashes and control characters escaped, the
// rest as it is), without its serialiser's set-up, which costs more than a short string itself.
// Every reply of a refused call is one such string.
std::string write_json_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default: {
        const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(escape, 6);
      }
    }
  }
  out.append(text.substr(run));
  out.push_back('"');
  return out;
}

}  // namespace

std::string write_json(const json& value) {
  // Strings that need no repair take the short way; the library handles everything else.
  if (const auto* text = value.get_ptr<const json::string_t*>();
      text && net::is_valid_utf8(*text)) {
    return write_json_string(*text);
  }
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace duvrel::bridge
