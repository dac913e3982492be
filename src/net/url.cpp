#include "net/url.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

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
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80},
    {"https", 443}, {"ws", 80}, {"wss", 443},
};

constexpr int kEof = -1;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
char ascii_lower(int c) {
  return static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(static_cast<unsigned char>(a[i])) !=
        ascii_lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool is_single_dot_segment(std::string_view s) { return s == "." || iequals(s, "%2e"); }
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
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

std::vector<std::string> split_path(const std::string& serialized) {
  std::vector<std::string> segments;
  if (serialized.empty()) return segments;
  std::size_t start = 1;  // a hierarchical path always begins with '/'
  for (;;) {
    const std::size_t slash = serialized.find('/', start);
    if (slash == std::string::npos) {
      segments.push_back(serialized.substr(start));
      return segments;
    }
    segments.push_back(serialized.substr(start, slash - start));
    start = slash + 1;
  }
}

}  // namespace

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  for (const auto& entry : kSpecialSchemes) {
    if (entry.scheme == scheme) return entry.port;
  }
  return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
  for (const auto& entry : kSpecialSchemes) {
    if (entry.scheme == scheme) return true;
  }
  return false;
}

// One run of the basic URL parser's state machine over preprocessed input.
class UrlParser {
 public:
  UrlParser(std::string input, const Url* base) : input_(std::move(input)), base_(base) {}

  Result<Url> run();

 private:
  enum class State {
    kSchemeStart, kScheme, kNoScheme, kSpecialRelativeOrAuthority, kPathOrAuthority,
    kRelative, kRelativeSlash, kSpecialAuthoritySlashes, kSpecialAuthorityIgnoreSlashes,
    kAuthority, kHost, kPort, kFile, kFileSlash, kFileHost, kPathStart, kPath, kOpaquePath,
    kQuery, kFragment,
  };

  int at(std::ptrdiff_t i) const {
    return (i >= 0 && static_cast<std::size_t>(i) < input_.size())
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
               : kEof;
  }
  // The input after the current code point.
  std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next <= input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  // The input from the current code point on.
  std::string_view from_pointer() const {
    const auto here = static_cast<std::size_t>(pointer_);
    return here <= input_.size() ? std::string_view(input_).substr(here) : std::string_view();
  }
  bool special() const { return is_special_scheme(url_.scheme_); }
  bool is_slash(int c) const { return c == '/' || (c == '\\' && special()); }

  void copy_base_authority() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }
  void shorten_path() {
    if (url_.scheme_ == "file" && path_.size() == 1 &&
        is_normalized_windows_drive_letter(path_[0])) {
      return;
    }
    if (!path_.empty()) path_.pop_back();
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
  std::optional<Error> step(int c);
  std::optional<Error> on_scheme(int c);
  std::optional<Error> on_authority(int c);
  std::optional<Error> on_host(int c);
  std::optional<Error> on_port(int c);
  std::optional<Error> on_file_host(int c);
  void on_path(int c);

  std::string input_;
  const Url* base_;
  Url url_;
  std::vector<std::string> path_;  // segments, unless the URL has an opaque path
  State state_ = State::kSchemeStart;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  std::ptrdiff_t pointer_ = 0;
};

Result<Url> UrlParser::run() {
  const auto size = static_cast<std::ptrdiff_t>(input_.size());
  for (pointer_ = 0; pointer_ <= size; ++pointer_) {
    if (auto error = step(at(pointer_))) return *error;
  }

  if (url_.opaque_path_) {
    // url_.path_ was filled directly.
  } else {
    std::string serialized;
    for (const auto& segment : path_) {
      serialized.push_back('/');
      serialized += segment;
    }
    url_.path_ = std::move(serialized);
  }
  return std::move(url_);
}

std::optional<Error> UrlParser::step(int c) {
  switch (state_) {
    case State::kSchemeStart:
      if (is_ascii_alpha(c)) {
        buffer_.push_back(ascii_lower(c));
        state_ = State::kScheme;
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
        url_.scheme_ = base_->scheme_;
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
      url_.scheme_ = base_->scheme_;
      if (is_slash(c)) {
        state_ = State::kRelativeSlash;
      } else {
        copy_base_authority();
        path_ = split_path(base_->path_);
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
      if (special() && (c == '/' || c == '\\')) {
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
      url_.scheme_ = "file";
      url_.host_ = std::string();
      if (c == '/' || c == '\\') {
        state_ = State::kFileSlash;
      } else if (base_ != nullptr && base_->scheme_ == "file") {
        url_.host_ = base_->host_;
        path_ = split_path(base_->path_);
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
            path_.clear();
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
          if (!starts_with_windows_drive_letter(from_pointer())) {
            const std::vector<std::string> base_path = split_path(base_->path_);
            if (!base_path.empty() && is_normalized_windows_drive_letter(base_path[0])) {
              path_.push_back(base_path[0]);
            }
          }
        }
        state_ = State::kPath;
        --pointer_;
      }
      return std::nullopt;

    case State::kFileHost:
      return on_file_host(c);

    case State::kPathStart:
      if (special()) {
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
        percent_encode_append(url_.path_, std::string_view(&input_[static_cast<std::size_t>(pointer_)], 1),
                              EncodeSet::kC0Control);
      }
      return std::nullopt;

    case State::kQuery:
      if (c == '#' || c == kEof) {
        percent_encode_append(*url_.query_, buffer_,
                              special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        buffer_.clear();
        if (c == '#') start_fragment();
      } else {
        buffer_.push_back(static_cast<char>(c));
      }
      return std::nullopt;

    case State::kFragment:
      if (c != kEof) {
        const char ch = static_cast<char>(c);
        percent_encode_append(*url_.fragment_, std::string_view(&ch, 1), EncodeSet::kFragment);
      }
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<Error> UrlParser::on_scheme(int c) {
  if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
    buffer_.push_back(ascii_lower(c));
    return std::nullopt;
  }
  if (c != ':') {
    // Not a scheme after all: start over as a relative reference.
    buffer_.clear();
    state_ = State::kNoScheme;
    pointer_ = -1;
    return std::nullopt;
  }
  url_.scheme_ = std::move(buffer_);
  buffer_.clear();
  if (url_.scheme_ == "file") {
    state_ = State::kFile;
  } else if (special() && base_ != nullptr && base_->scheme_ == url_.scheme_) {
    state_ = State::kSpecialRelativeOrAuthority;
  } else if (special()) {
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
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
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
    if (buffer_.empty()) return make_error("missing host");
    auto host = parse_host(buffer_, !special());
    if (!host) return host.error();
    url_.host_ = std::move(host).value();
    buffer_.clear();
    state_ = State::kPort;
    return std::nullopt;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
    --pointer_;
    if (special() && buffer_.empty()) return make_error("missing host");
    auto host = parse_host(buffer_, !special());
    if (!host) return host.error();
    url_.host_ = std::move(host).value();
    buffer_.clear();
    state_ = State::kPathStart;
    return std::nullopt;
  }
  if (c == '[') inside_brackets_ = true;
  if (c == ']') inside_brackets_ = false;
  buffer_.push_back(static_cast<char>(c));
  return std::nullopt;
}

std::optional<Error> UrlParser::on_port(int c) {
  if (is_ascii_digit(c)) {
    buffer_.push_back(static_cast<char>(c));
    return std::nullopt;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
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
  const bool backslash = special() && c == '\\';
  if (c == kEof || c == '/' || backslash || c == '?' || c == '#') {
    const bool slash = c == '/' || backslash;
    if (is_double_dot_segment(buffer_)) {
      shorten_path();
      if (!slash) path_.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
      if (!slash) path_.emplace_back();
    } else {
      if (url_.scheme_ == "file" && path_.empty() && is_windows_drive_letter(buffer_)) {
        buffer_[1] = ':';
      }
      path_.push_back(std::move(buffer_));
    }
    buffer_.clear();
    if (c == '?') start_query();
    if (c == '#') start_fragment();
    return;
  }
  const char ch = static_cast<char>(c);
  percent_encode_append(buffer_, std::string_view(&ch, 1), EncodeSet::kPath);
}

Result<Url> Url::parse(std::string_view input, const Url* base) {
  return UrlParser(preprocess(input), base).run();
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
