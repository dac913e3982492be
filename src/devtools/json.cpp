#include "devtools/json.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/json_escapes.h"

namespace duvrel::devtools {

namespace {

// Builds the value from parser events, moving every string out of the parser (its default
// builder copies them). A long string stands in the tree as an empty binary value naming its
// span (JSON text never gives a binary value) and is decoded into place once the tree is whole:
// objects here keep their members in a vector, which copies its members when it grows. Members
// named "postData" are left out: the browser repeats a request's body there as text beside its
// exact bytes (postDataEntries, which is what is read), and it can be megabytes. Only
// params.request's member is left out; a value of a page's never is.
class MovingBuilder {
 public:
  MovingBuilder(Json& root, net::LongStringFeed& feed) : root_(root), feed_(feed) {}

  bool null() { return add(nullptr); }
  bool boolean(bool v) { return add(v); }
  bool number_integer(Json::number_integer_t v) { return add(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return add(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return add(v); }
  bool string(Json::string_t& v) {
    const std::optional<std::size_t> span = feed_.next_span();
    if (skipping_ == stack_.size() + 1) {
      skipping_ = 0;
      return !span || feed_.decode(*span, nullptr);
    }
    if (span) return add(Json::binary({}, *span));
    return add(std::move(v));
  }
  bool binary(Json::binary_t& v) { return add(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool key(Json::string_t& k) {
    if (!take_long(k)) return false;
    if (stack_.size() <= 2) path_[stack_.size() - 1] = k;
    if (stack_.size() == 3 && path_[0] == "params" && path_[1] == "request" && k == kUnreadMember) {
      skipping_ = stack_.size() + 1;  // a string at this level is dropped
      return true;
    }
    skipping_ = 0;
    slot_ = &(*stack_.back())[std::move(k)];
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  static constexpr std::string_view kUnreadMember = "postData";

  template <class V>
  bool add(V&& v) {
    place(std::forward<V>(v));
    return true;
  }
  template <class V>
  Json* place(V&& v) {
    if (skipping_ != 0) {
      // Anything but a string under the unread name is kept as it came.
      slot_ = &(*stack_.back())[std::string(kUnreadMember)];
      skipping_ = 0;
    }
    if (stack_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    Json* parent = stack_.back();
    if (parent->is_array()) {
      parent->emplace_back(std::forward<V>(v));
      return &parent->back();
    }
    *slot_ = Json(std::forward<V>(v));
    return slot_;
  }
  bool open(Json::value_t type) {
    stack_.push_back(place(Json(type)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  // A long key is rare and small beside its object: decoded at once.
  bool take_long(std::string& v) { return feed_.next(&v) != net::LongStringFeed::Token::invalid; }

  Json& root_;
  net::LongStringFeed& feed_;
  std::vector<Json*> stack_;
  Json* slot_ = nullptr;
  std::size_t skipping_ = 0;  // 1 + the depth of an unread member whose value comes next
  std::string path_[2];       // the member names at the first two levels
};

// Decodes every long string into its place; false when one is no valid JSON string.
bool fill_long_strings(Json& value, const net::LongStringFeed& feed) {
  if (value.is_binary()) {
    const std::size_t span = static_cast<std::size_t>(value.get_binary().subtype());
    std::string text;
    if (!feed.decode(span, &text)) return false;
    value = std::move(text);
    return true;
  }
  if (value.is_object() || value.is_array()) {
    for (Json& member : value) {
      if (!fill_long_strings(member, feed)) return false;
    }
  }
  return true;
}

// The parser reads the text without its long strings, which the builder takes from the feed.
std::optional<Json> build(std::string_view text) {
  const net::LongStrings lifted = net::find_long_strings(text, net::kLongJsonString);
  const std::string_view parsed = lifted.spans.empty() ? text : std::string_view(lifted.rest);
  net::LongStringFeed feed(text, lifted.spans);
  Json root;
  MovingBuilder builder(root, feed);
  if (!Json::sax_parse(parsed.begin(), parsed.end(), &builder)) return std::nullopt;
  if (!lifted.spans.empty() && !fill_long_strings(root, feed)) return std::nullopt;
  return root;
}

}  // namespace

std::optional<Json> parse_json(std::string_view text) {
  std::optional<Json> value = build(text);
  if (!value) {
    // Rare, so the repair pass costs nothing on the usual path.
    const std::string repaired = net::repair_lone_surrogates(text);
    if (repaired == text) return std::nullopt;
    value = build(repaired);
  }
  return value;
}

}  // namespace duvrel::devtools
