// Compile-time brotli streams for test tables. Asset tables only accept constant data, so test
// tables are built by the compiler too: valid streams of any content from uncompressed
// meta-blocks (RFC 7932, section 9.2), and cut or damaged copies of real streams.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace duvrel::assets::testing {

inline constexpr std::size_t kMetaBlockMax = 1u << 16;  // MLEN of a 4-nibble meta-block header

constexpr std::size_t stored_stream_size(std::size_t content) {
  const std::size_t blocks = (content + kMetaBlockMax - 1) / kMetaBlockMax;
  return blocks * 3 + content + 1;
}

// A stream with a 2^16 window, the content in uncompressed meta-blocks of at most 64 KiB, then an
// empty last meta-block.
template <std::size_t Size, class Content>
consteval std::array<std::uint8_t, stored_stream_size(Size)> stored_stream(const Content& content) {
  std::array<std::uint8_t, stored_stream_size(Size)> out{};
  std::size_t byte = 0;
  unsigned bit = 0;
  auto put = [&](std::uint32_t value, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i) {
      if ((value >> i) & 1u) out[byte] = static_cast<std::uint8_t>(out[byte] | (1u << bit));
      if (++bit == 8) {
        bit = 0;
        ++byte;
      }
    }
  };
  auto align = [&] {
    if (bit != 0) {
      bit = 0;
      ++byte;
    }
  };
  bool first = true;
  for (std::size_t at = 0; at < Size; at += kMetaBlockMax) {
    const std::size_t len = Size - at < kMetaBlockMax ? Size - at : kMetaBlockMax;
    if (first) put(0, 1);  // WBITS 16
    first = false;
    put(0, 1);  // ISLAST
    put(0, 2);  // MNIBBLES: 4
    put(static_cast<std::uint32_t>(len - 1), 16);
    put(1, 1);  // ISUNCOMPRESSED
    align();
    for (std::size_t i = 0; i < len; ++i) out[byte++] = static_cast<std::uint8_t>(content[at + i]);
  }
  if (first) put(0, 1);
  put(1, 1);  // ISLAST
  put(1, 1);  // ISLASTEMPTY
  return out;
}

// The first N bytes of a constant stream.
template <std::size_t N>
consteval std::array<std::uint8_t, N> first_bytes(std::span<const std::uint8_t> stream) {
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = stream[i];
  return out;
}

// A copy with one byte replaced.
template <std::size_t N>
consteval std::array<std::uint8_t, N> with_byte(std::span<const std::uint8_t> stream,
                                                std::size_t at, std::uint8_t value) {
  std::array<std::uint8_t, N> out = first_bytes<N>(stream);
  out[at] = value;
  return out;
}

// A copy followed by one extra byte.
template <std::size_t N>
consteval std::array<std::uint8_t, N + 1> with_trailing_byte(std::span<const std::uint8_t> stream) {
  std::array<std::uint8_t, N + 1> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = stream[i];
  out[N] = 0;
  return out;
}

// Deterministic bytes that do not compress (a linear congruential sequence).
template <std::size_t N>
consteval std::array<std::uint8_t, N> noise(std::uint32_t seed) {
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    seed = seed * 1664525u + 1013904223u;
    out[i] = static_cast<std::uint8_t>(seed >> 24);
  }
  return out;
}

inline std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace duvrel::assets::testing
