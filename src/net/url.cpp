#include "net/url.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "net/ascii.h"
#include "net/host.h"
#include "net/percent_encoding.h"

namespace duvrel::net {

namespace {

struct SchemePort {
  std::string_view scheme;
  std::optional<std::uint16_t> port;
};

// The special schemes and their default ports, in one place.
constexpr SchemePort kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

constexpr int kEof = -1;

// A set of bytes, one flag per byte value: most often the bytes that end a run of ordinary
// code points.
struct ByteSet {
  bool in[256] = {};
  constexpr explicit ByteSet(std::string_view bytes) {
    for (char c : bytes) in[static_cast<unsigned char>(c)] = true;
  }
  bool contains(char c) const { return in[static_cast<unsigned char>(c)]; }
  // The first position at or after `from` that holds a byte of the set, or the size of `s`.
  std::size_t find(std::string_view s, std::size_t from) const {
    while (from < s.size() && !contains(s[from])) ++from;
    return std::min(from, s.size());
  }
};

// What ends a path segment (or an authority), in URLs whose scheme is not special and in those
// whose is, where a backslash counts as a slash.
constexpr ByteSet kSegmentStops("/?#");
constexpr ByteSet kSpecialSegmentStops("/?#\\");
// The same, and "@" for an authority.
constexpr ByteSet kAuthorityStops("/?#@");
constexpr ByteSet kSpecialAuthorityStops("/?#\\@");
// What ends the plain text of a host.
constexpr ByteSet kHostStops(":[]/?#");
constexpr ByteSet kSpecialHostStops(":[]/?#\\");
constexpr ByteSet kQueryStops("#");
constexpr ByteSet kOpaquePathStops("?#");
constexpr ByteSet kNoStops("");

// Tab and newlines, which preprocessing removes, and every byte of a multi-byte sequence.
constexpr ByteSet kUnclean = [] {
  ByteSet s("\t\n\r");
  for (unsigned c = 0x80; c < 0x100; ++c) s.in[c] = true;
  return s;
}();
// What a scheme is made of.
constexpr ByteSet kSchemeCodePoints = [] {
  ByteSet s("+-.");
  for (unsigned c = '0'; c <= '9'; ++c) s.in[c] = true;
  for (unsigned c = 'a'; c <= 'z'; ++c) s.in[c] = s.in[c - 'a' + 'A'] = true;
  return s;
}();

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }

bool is_single_dot_segment(std::string_view s) { return s == "." || ascii_iequals(s, "%2e"); }
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") ||
         ascii_iequals(s, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// True when the input needs no clean-up: nothing to strip at its ends, no tab or newline inside,
// valid UTF-8. Most addresses are like this, and are then parsed where they lie.
bool is_clean(std::string_view raw) {
  if (raw.empty()) return true;
  if (static_cast<unsigned char>(raw.front()) <= 0x20 ||
      static_cast<unsigned char>(raw.back()) <= 0x20) {
    return false;
  }
  bool ascii = true;
  for (char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    if (kUnclean.in[c]) {
      if (c < 0x80) return false;
      ascii = false;
    }
  }
  return ascii || is_valid_utf8(raw);
}

// Strips leading and trailing C0 controls and spaces, then removes every tab and newline.
std::string preprocess(std::string_view raw) {
  std::string decoded = utf8_sanitize(raw);
  std::string_view s = decoded;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

// The first segment of a serialised hierarchical path ("/a/b" gives "a"; "" gives "").
std::string_view first_segment(std::string_view path) {
  if (path.empty()) return {};
  return path.substr(1, path.find('/', 1) - 1);
}
// True when a serialised path has exactly one segment.
bool has_one_segment(std::string_view path) {
  return !path.empty() && path.find('/', 1) == std::string_view::npos;
}

}  // namespace

namespace {

// Byte comparison written out: schemes are a few bytes long, shorter than a library call.
bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

const SchemePort* find_special_scheme(std::string_view scheme) {
  for (const auto& entry : kSpecialSchemes) {
    if (same_text(entry.scheme, scheme)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  const SchemePort* entry = find_special_scheme(scheme);
  return entry != nullptr ? entry->port : std::nullopt;
}

bool is_special_scheme(std::string_view scheme) { return find_special_scheme(scheme) != nullptr; }

// One run of the basic URL parser's state machine over preprocessed input. Runs of ordinary code
// points (in the authority, host, path, query, fragment and opaque path) are taken whole rather
// than one at a time; the states and what they produce are the standard's.
class UrlParser {
 public:
  // Builds into `url`, which starts out empty.
  UrlParser(std::string_view input, const Url* base, Url& url)
      : input_(input), base_(base), url_(url) {}

  std::optional<Error> run();

 private:
  enum class State {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
  };

  int at(std::ptrdiff_t i) const {
    return (i >= 0 && static_cast<std::size_t>(i) < input_.size())
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
               : kEof;
  }
  std::size_t here() const { return static_cast<std::size_t>(pointer_); }
  // The input after the current code point.
  std::string_view remaining() const {
    const std::size_t next = here() + 1;
    return next <= input_.size() ? input_.substr(next) : std::string_view();
  }
  // The input from the current code point on.
  std::string_view from_pointer() const {
    return here() <= input_.size() ? input_.substr(here()) : std::string_view();
  }
  // The run from the current code point up to the first of `stops` (or the end), and the pointer
  // moved onto its last code point, so that the next step reads the stop.
  std::string_view take_run(const ByteSet& stops) {
    const std::size_t start = here();
    const std::size_t end = stops.find(input_, start);
    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
    return input_.substr(start, end - start);
  }
  bool is_slash(int c) const { return c == '/' || (c == '\\' && special_); }
  std::string_view host_text() const { return buffer_.empty() ? host_run_ : buffer_; }

  void set_scheme(std::string_view scheme) {
    url_.scheme_ = scheme;
    scheme_done();
  }
  void scheme_done() {
    special_ = is_special_scheme(url_.scheme_);
    file_ = special_ && same_text(url_.scheme_, "file");
  }
  void copy_base_authority() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }
  // The path is kept serialised as it grows: "/" before every segment.
  void shorten_path() {
    std::string& path = url_.path_;
    if (file_ && has_one_segment(path) && is_normalized_windows_drive_letter(first_segment(path))) {
      return;
    }
    if (!path.empty()) path.erase(path.rfind('/'));
  }
  void start_query() {
    url_.query_ = std::string();
    state_ = State::kQuery;
  }
  void start_fragment() {
    url_.fragment_ = std::string();
    state_ = State::kFragment;
  }

  // Each returns an error to stop the parse, or nullopt to go on.
  std::optional<Error> start_special_authority();
  std::optional<Error> step(int c);
  std::optional<Error> on_scheme(int c);
  std::optional<Error> on_authority(int c);
  std::optional<Error> on_host(int c);
  std::optional<Error> on_port(int c);
  std::optional<Error> on_file_host(int c);
  void on_path(int c);

  std::string_view input_;
  const Url* base_;
  Url& url_;
  bool special_ = false;  // the scheme so far is special
  bool file_ = false;     // ... and is "file"
  State state_ = State::kSchemeStart;
  std::string buffer_;
  // A host read in one run straight from the input, while the buffer is empty.
  std::string_view host_run_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  std::ptrdiff_t pointer_ = 0;
};

std::optional<Error> UrlParser::run() {
  const auto size = static_cast<std::ptrdiff_t>(input_.size());
  pointer_ = 0;
  if (base_ == nullptr) {
    if (auto error = start_special_authority()) return error;
  }
  for (; pointer_ <= size; ++pointer_) {
    if (auto error = step(at(pointer_))) return error;
  }
  return std::nullopt;
}

// Without a base, a special URL other than file: starts with its scheme, ":", any run of slashes
// and backslashes, and the authority. When the authority holds no "@" and the host no brackets,
// the state machine would only buffer the host and parse it at its end: that is done here in
// one pass, and the machine goes on at the port or the path. Any other start is left to it.
std::optional<Error> UrlParser::start_special_authority() {
  const std::size_t n = input_.size();
  if (n == 0 || !is_ascii_alpha(static_cast<unsigned char>(input_[0]))) return std::nullopt;
  std::size_t colon = 0;
  while (colon < n && kSchemeCodePoints.contains(input_[colon])) ++colon;
  if (colon == n || input_[colon] != ':') return std::nullopt;
  url_.scheme_.resize(colon);
  for (std::size_t i = 0; i < colon; ++i) {
    url_.scheme_[i] = ascii_lower(input_[i]);
  }
  scheme_done();

  std::size_t host = colon + 1;
  while (host < n && (input_[host] == '/' || input_[host] == '\\')) ++host;
  const std::size_t host_end = kSpecialHostStops.find(input_, host);
  const std::size_t authority_end = kSpecialAuthorityStops.find(input_, host);
  const bool plain = special_ && !file_ && host_end > host &&
                     (authority_end == n || input_[authority_end] != '@') &&
                     (host_end == n || (input_[host_end] != '[' && input_[host_end] != ']'));
  if (!plain) {
    url_.scheme_.clear();
    special_ = file_ = false;
    return std::nullopt;
  }
  if (auto parsed = parse_host(input_.substr(host, host_end - host), false, url_.host_.emplace());
      !parsed) {
    return parsed.error();
  }
  // The port begins after the ":"; every other end of the host is read again by the path start.
  const bool port = host_end < n && input_[host_end] == ':';
  state_ = port ? State::kPort : State::kPathStart;
  pointer_ = static_cast<std::ptrdiff_t>(port ? host_end + 1 : host_end);
  return std::nullopt;
}

std::optional<Error> UrlParser::step(int c) {
  switch (state_) {
    case State::kSchemeStart:
      if (is_ascii_alpha(c)) {
        state_ = State::kScheme;
        return on_scheme(c);
      } else {
        state_ = State::kNoScheme;
        --pointer_;
      }
      return std::nullopt;

    case State::kScheme:
      return on_scheme(c);

    case State::kNoScheme:
      if (base_ == nullptr) return make_error("relative URL without a base");
      if (base_->opaque_path_) {
        if (c != '#') return make_error("relative URL against a base with an opaque path");
        set_scheme(base_->scheme_);
        url_.opaque_path_ = true;
        url_.path_ = base_->path_;
        url_.query_ = base_->query_;
        start_fragment();
      } else if (base_->scheme_ != "file") {
        state_ = State::kRelative;
        --pointer_;
      } else {
        state_ = State::kFile;
        --pointer_;
      }
      return std::nullopt;

    case State::kSpecialRelativeOrAuthority:
      if (c == '/' && remaining().substr(0, 1) == "/") {
        state_ = State::kSpecialAuthorityIgnoreSlashes;
        ++pointer_;
      } else {
        state_ = State::kRelative;
        --pointer_;
      }
      return std::nullopt;

    case State::kPathOrAuthority:
      if (c == '/') {
        state_ = State::kAuthority;
      } else {
        state_ = State::kPath;
        --pointer_;
      }
      return std::nullopt;

    case State::kRelative:
      set_scheme(base_->scheme_);
      if (is_slash(c)) {
        state_ = State::kRelativeSlash;
      } else {
        copy_base_authority();
        url_.path_ = base_->path_;
        url_.query_ = base_->query_;
        if (c == '?') {
          start_query();
        } else if (c == '#') {
          start_fragment();
        } else if (c != kEof) {
          url_.query_.reset();
          shorten_path();
          state_ = State::kPath;
          --pointer_;
        }
      }
      return std::nullopt;

    case State::kRelativeSlash:
      if (special_ && (c == '/' || c == '\\')) {
        state_ = State::kSpecialAuthorityIgnoreSlashes;
      } else if (c == '/') {
        state_ = State::kAuthority;
      } else {
        copy_base_authority();
        state_ = State::kPath;
        --pointer_;
      }
      return std::nullopt;

    case State::kSpecialAuthoritySlashes:
      state_ = State::kSpecialAuthorityIgnoreSlashes;
      if (c == '/' && remaining().substr(0, 1) == "/") {
        ++pointer_;
      } else {
        --pointer_;
      }
      return std::nullopt;

    case State::kSpecialAuthorityIgnoreSlashes:
      if (c != '/' && c != '\\') {
        state_ = State::kAuthority;
        --pointer_;
      }
      return std::nullopt;

    case State::kAuthority:
      return on_authority(c);

    case State::kHost:
      return on_host(c);

    case State::kPort:
      return on_port(c);

    case State::kFile:
      set_scheme("file");
      url_.host_ = std::string();
      if (c == '/' || c == '\\') {
        state_ = State::kFileSlash;
      } else if (base_ != nullptr && base_->scheme_ == "file") {
        url_.host_ = base_->host_;
        url_.path_ = base_->path_;
        url_.query_ = base_->query_;
        if (c == '?') {
          start_query();
        } else if (c == '#') {
          start_fragment();
        } else if (c != kEof) {
          url_.query_.reset();
          if (!starts_with_windows_drive_letter(from_pointer())) {
            shorten_path();
          } else {
            url_.path_.clear();
          }
          state_ = State::kPath;
          --pointer_;
        }
      } else {
        state_ = State::kPath;
        --pointer_;
      }
      return std::nullopt;

    case State::kFileSlash:
      if (c == '/' || c == '\\') {
        state_ = State::kFileHost;
      } else {
        if (base_ != nullptr && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          const std::string_view base_drive = first_segment(base_->path_);
          if (!starts_with_windows_drive_letter(from_pointer()) &&
              is_normalized_windows_drive_letter(base_drive)) {
            url_.path_.push_back('/');
            url_.path_ += base_drive;
          }
        }
        state_ = State::kPath;
        --pointer_;
      }
      return std::nullopt;

    case State::kFileHost:
      return on_file_host(c);

    case State::kPathStart:
      if (special_) {
        state_ = State::kPath;
        if (c != '/' && c != '\\') --pointer_;
      } else if (c == '?') {
        start_query();
      } else if (c == '#') {
        start_fragment();
      } else if (c != kEof) {
        state_ = State::kPath;
        if (c != '/') --pointer_;
      }
      return std::nullopt;

    case State::kPath:
      on_path(c);
      return std::nullopt;

    case State::kOpaquePath:
      if (c == '?') {
        start_query();
      } else if (c == '#') {
        start_fragment();
      } else if (c != kEof) {
        percent_encode_append(url_.path_, take_run(kOpaquePathStops), EncodeSet::kC0Control);
      }
      return std::nullopt;

    case State::kQuery:
      if (c == '#') {
        start_fragment();
      } else if (c != kEof) {
        percent_encode_append(*url_.query_, take_run(kQueryStops),
                              special_ ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
      }
      return std::nullopt;

    case State::kFragment:
      if (c != kEof)
        percent_encode_append(*url_.fragment_, take_run(kNoStops), EncodeSet::kFragment);
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Error> UrlParser::on_scheme(int c) {
  if (c != kEof && kSchemeCodePoints.in[c]) {
    // The rest of the run at once; the next step reads what ends it.
    std::size_t end = here();
    while (end < input_.size() && kSchemeCodePoints.contains(input_[end])) {
      ++end;
    }
    const std::size_t from = url_.scheme_.size();
    url_.scheme_.resize(from + end - here());
    for (std::size_t i = from; i < url_.scheme_.size(); ++i) {
      url_.scheme_[i] = ascii_lower(input_[here() + i - from]);
    }
    pointer_ = static_cast<std::ptrdiff_t>(end) - 1;
    return std::nullopt;
  }
  if (c != ':') {
    // Not a scheme after all: start over as a relative reference.
    url_.scheme_.clear();
    state_ = State::kNoScheme;
    pointer_ = -1;
    return std::nullopt;
  }
  scheme_done();
  if (file_) {
    state_ = State::kFile;
  } else if (special_ && base_ != nullptr && base_->scheme_ == url_.scheme_) {
    state_ = State::kSpecialRelativeOrAuthority;
  } else if (special_) {
    state_ = State::kSpecialAuthoritySlashes;
  } else if (remaining().substr(0, 1) == "/") {
    state_ = State::kPathOrAuthority;
    ++pointer_;
  } else {
    url_.opaque_path_ = true;
    url_.path_.clear();
    state_ = State::kOpaquePath;
  }
  return std::nullopt;
}

std::optional<Error> UrlParser::on_authority(int c) {
  if (buffer_.empty() && c != '@') {
    // No "@" before the authority ends: all of it is the host. The standard buffers it and
    // then reads it again from its start; reading it once in the host state is the same.
    const std::size_t end =
        (special_ ? kSpecialAuthorityStops : kAuthorityStops).find(input_, here());
    if (end == input_.size() || input_[end] != '@') {
      if (at_sign_seen_ && end == here()) return make_error("missing host");
      state_ = State::kHost;
      --pointer_;
      return std::nullopt;
    }
  }
  if (c == '@') {
    if (at_sign_seen_) buffer_.insert(0, "%40");
    at_sign_seen_ = true;
    for (char ch : buffer_) {
      if (ch == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      percent_encode_append(password_token_seen_ ? url_.password_ : url_.username_,
                            std::string_view(&ch, 1), EncodeSet::kUserinfo);
    }
    buffer_.clear();
    return std::nullopt;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
    if (at_sign_seen_ && buffer_.empty()) return make_error("missing host");
    // Re-read the buffered text as the host.
    pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = State::kHost;
    return std::nullopt;
  }
  buffer_.push_back(static_cast<char>(c));
  return std::nullopt;
}

std::optional<Error> UrlParser::on_host(int c) {
  if (c == ':' && !inside_brackets_) {
    const std::string_view text = host_text();
    if (text.empty()) return make_error("missing host");
    if (auto host = parse_host(text, !special_, url_.host_.emplace()); !host) return host.error();
    buffer_.clear();
    host_run_ = {};
    state_ = State::kPort;
    return std::nullopt;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
    --pointer_;
    const std::string_view text = host_text();
    if (special_ && text.empty()) return make_error("missing host");
    if (auto host = parse_host(text, !special_, url_.host_.emplace()); !host) return host.error();
    buffer_.clear();
    host_run_ = {};
    state_ = State::kPathStart;
    return std::nullopt;
  }
  if (c == '[' || c == ']' || c == ':') {
    inside_brackets_ = c == '[' || (c == ':' && inside_brackets_);
    buffer_.push_back(static_cast<char>(c));
    return std::nullopt;
  }
  const std::string_view run = take_run(special_ ? kSpecialHostStops : kHostStops);
  const int next = at(pointer_ + 1);
  if (buffer_.empty() && next != '[' && next != ']') {
    host_run_ = run;  // the next step ends the host
  } else {
    buffer_ += run;
  }
  return std::nullopt;
}

std::optional<Error> UrlParser::on_port(int c) {
  if (is_ascii_digit(c)) {
    buffer_.push_back(static_cast<char>(c));
    return std::nullopt;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
    if (!buffer_.empty()) {
      std::uint32_t port = 0;
      for (char d : buffer_) {
        port = port * 10 + static_cast<std::uint32_t>(d - '0');
        if (port > 65535) return make_error("port out of range");
      }
      const auto value = static_cast<std::uint16_t>(port);
      if (default_port(url_.scheme_) == value) {
        url_.port_.reset();
      } else {
        url_.port_ = value;
      }
      buffer_.clear();
    }
    state_ = State::kPathStart;
    --pointer_;
    return std::nullopt;
  }
  return make_error("invalid port");
}

std::optional<Error> UrlParser::on_file_host(int c) {
  if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
    buffer_.push_back(static_cast<char>(c));
    return std::nullopt;
  }
  --pointer_;
  if (is_windows_drive_letter(buffer_)) {
    // "file://C:/" — the drive letter is the first path segment, not a host; the path state
    // takes it from the buffer.
    state_ = State::kPath;
    return std::nullopt;
  }
  if (buffer_.empty()) {
    url_.host_ = std::string();
  } else {
    auto host = parse_host(buffer_, false);
    if (!host) return host.error();
    url_.host_ = (*host == "localhost") ? std::string() : std::move(host).value();
    buffer_.clear();
  }
  state_ = State::kPathStart;
  return std::nullopt;
}

void UrlParser::on_path(int c) {
  const bool backslash = special_ && c == '\\';
  if (c == kEof || c == '/' || backslash || c == '?' || c == '#') {
    const bool slash = c == '/' || backslash;
    std::string& path = url_.path_;
    if (is_double_dot_segment(buffer_)) {
      shorten_path();
      if (!slash) path.push_back('/');
    } else if (is_single_dot_segment(buffer_)) {
      if (!slash) path.push_back('/');
    } else {
      if (file_ && path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      path.push_back('/');
      path += buffer_;
    }
    buffer_.clear();
    if (c == '?') start_query();
    if (c == '#') start_fragment();
    return;
  }
  percent_encode_append(buffer_, take_run(special_ ? kSpecialSegmentStops : kSegmentStops),
                        EncodeSet::kPath);
}

Result<Url> Url::parse(std::string_view input, const Url* base) {
  // Built where the result holds it: a finished URL is never moved.
  Result<Url> result{Url()};
  std::string cleaned;
  if (!is_clean(input)) {
    cleaned = preprocess(input);
    input = cleaned;
  }
  if (auto error = UrlParser(input, base, *result).run()) result = std::move(*error);
  return result;
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

const std::string& Url::host() const {
  static const std::string kEmpty;
  return host_ ? *host_ : kEmpty;
}

std::string Url::href() const {
  std::string out = scheme_;
  out.push_back(':');
  if (host_) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) {
        out.push_back(':');
        out += password_;
      }
      out.push_back('@');
    }
    out += *host_;
    if (port_) {
      out.push_back(':');
      out += std::to_string(*port_);
    }
  } else if (!opaque_path_ && path_.size() > 1 && path_[0] == '/' && path_[1] == '/') {
    // Without "/." the path's empty first segment would read back as an authority.
    out += "/.";
  }
  out += path_;
  if (query_) {
    out.push_back('?');
    out += *query_;
  }
  if (fragment_) {
    out.push_back('#');
    out += *fragment_;
  }
  return out;
}

std::string Url::origin() const {
  if (scheme_ == "blob") {
    // The origin of a blob: URL is the origin of the URL inside it, for http(s) ones.
    auto inner = Url::parse(path_);
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" ||
      scheme_ == "ftp") {
    std::string out = scheme_ + "://" + host();
    if (port_) {
      out.push_back(':');
      out += std::to_string(*port_);
    }
    return out;
  }
  // file: origins are left to the implementation by the standard; opaque is the safe choice.
  return "null";
}

std::string Url::host_with_port() const {
  if (!host_) return "";
  if (!port_) return *host_;
  return *host_ + ":" + std::to_string(*port_);
}

std::string Url::port_text() const { return port_ ? std::to_string(*port_) : std::string(); }

std::string Url::search() const {
  return (query_ && !query_->empty()) ? "?" + *query_ : std::string();
}

std::string Url::hash() const {
  return (fragment_ && !fragment_->empty()) ? "#" + *fragment_ : std::string();
}

}  // namespace duvrel::net
