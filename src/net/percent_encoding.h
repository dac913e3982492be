// Percent-encoding and decoding as the WHATWG URL Standard defines them, plus the UTF-8
// clean-up the URL parser runs first so that every later step can treat its input as valid
// UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace duvrel::net {

// The URL Standard's percent-encode sets. Each one contains the one before it (except that
// `kSpecialQuery` adds to `kQuery` and `kPath` adds to `kQuery` independently).
enum class EncodeSet {
  kC0Control,     // C0 controls and everything above U+007E
  kFragment,      // C0 + space " < > `
  kQuery,         // C0 + space " # < >
  kSpecialQuery,  // query + '
  kPath,          // query + ? ` { }
  kUserinfo,      // path + / : ; = @ [ \ ] ^ |
  kComponent,     // userinfo + $ % & + ,
};

// True when the byte `c` must be written as %XX in `set`. Bytes >= 0x80 are always in every
// set: a code point's UTF-8 bytes are encoded one by one.
bool in_encode_set(unsigned char c, EncodeSet set);

// Appends `input` to `out`, percent-encoding every byte in `set` with upper-case hex digits.
// `input` must already be valid UTF-8 (see `utf8_sanitize`) for the result to be what a
// browser produces.
void percent_encode_append(std::string& out, std::string_view input, EncodeSet set);
std::string percent_encode(std::string_view input, EncodeSet set);

// Replaces each %XX (two hex digits, either case) by its byte; a '%' not followed by two hex
// digits stays as it is. The result may be any bytes, including invalid UTF-8.
std::string percent_decode(std::string_view input);

// Decodes `input` as UTF-8 the way the Encoding Standard's decoder does and re-encodes it:
// valid sequences are kept, each maximal invalid subpart becomes U+FFFD (EF BF BD).
std::string utf8_sanitize(std::string_view input);

// True when `input` is already valid UTF-8 (so `utf8_sanitize` would return it unchanged).
bool is_valid_utf8(std::string_view input);

}  // namespace duvrel::net
