#include "bridge/glob.h"

#include <cstdint>

namespace duvrel::bridge {
namespace {

// Labels and patterns are matched by code point, so `?` takes a whole character. Each byte that
// does not start a valid UTF-8 sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, cp = b0 & 0x07, min = 0x10000;
    }
    bool valid = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; valid && k < len; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (valid) {
      out.push_back(cp);
      i += len;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
    }
  }
  return out;
}

}  // namespace

Result<Glob> Glob::compile(std::string_view pattern) {
  Glob glob;
  glob.pattern_ = std::string(pattern);
  const std::u32string p = decode_utf8(pattern);
  std::size_t i = 0;
  while (i < p.size()) {
    Token token;
    const char32_t c = p[i];
    if (c == U'*') {
      // A run of stars is one star: nothing is special about separators here.
      if (glob.tokens_.empty() || glob.tokens_.back().kind != Token::Kind::any_run) {
        token.kind = Token::Kind::any_run;
        glob.tokens_.push_back(std::move(token));
      }
      ++i;
      continue;
    }
    if (c == U'?') {
      token.kind = Token::Kind::any_one;
      glob.tokens_.push_back(std::move(token));
      ++i;
      continue;
    }
    if (c != U'[') {
      token.kind = Token::Kind::literal;
      token.literal = c;
      glob.tokens_.push_back(std::move(token));
      ++i;
      continue;
    }
    token.kind = Token::Kind::set;
    std::size_t j = i + 1;
    if (j < p.size() && (p[j] == U'!' || p[j] == U'^')) {
      token.negated = true;
      ++j;
    }
    bool first = true;
    bool closed = false;
    while (j < p.size()) {
      if (p[j] == U']' && !first) {
        closed = true;
        break;
      }
      first = false;
      if (j + 2 < p.size() && p[j + 1] == U'-' && p[j + 2] != U']') {
        char32_t lo = p[j], hi = p[j + 2];
        if (lo > hi) return make_error("invalid range in glob pattern: " + std::string(pattern));
        token.ranges.push_back({lo, hi});
        j += 3;
      } else {
        token.ranges.push_back({p[j], p[j]});
        ++j;
      }
    }
    if (!closed)
      return make_error("unclosed character set in glob pattern: " + std::string(pattern));
    glob.tokens_.push_back(std::move(token));
    i = j + 1;
  }
  return glob;
}

bool Glob::token_matches(const Token& token, char32_t c) const {
  switch (token.kind) {
    case Token::Kind::literal:
      return token.literal == c;
    case Token::Kind::any_one:
      return true;
    case Token::Kind::set: {
      bool in = false;
      for (const Range& r : token.ranges) {
        if (c >= r.first && c <= r.last) {
          in = true;
          break;
        }
      }
      return in != token.negated;
    }
    case Token::Kind::any_run:
      break;
  }
  return false;
}

bool Glob::matches(std::string_view text_utf8) const {
  const std::u32string text = decode_utf8(text_utf8);
  // Greedy matching with one backtrack point: the last star seen. Since a star matches any run,
  // retrying only from the latest star is complete, and the cost stays O(pattern * text).
  std::size_t t = 0, k = 0;
  std::size_t star_token = SIZE_MAX, star_text = 0;
  while (t < text.size()) {
    if (k < tokens_.size() && tokens_[k].kind == Token::Kind::any_run) {
      star_token = k++;
      star_text = t;
    } else if (k < tokens_.size() && token_matches(tokens_[k], text[t])) {
      ++k;
      ++t;
    } else if (star_token != SIZE_MAX) {
      k = star_token + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (k < tokens_.size() && tokens_[k].kind == Token::Kind::any_run) ++k;
  return k == tokens_.size();
}

}  // namespace duvrel::bridge
