#include "assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

#include "common/fatal.h"

namespace duvrel::assets {
namespace {

// The decoder reads and writes at most this many bytes per step.
constexpr std::size_t kChunkBytes = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const noexcept { BrotliDecoderDestroyInstance(s); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// Decompresses one complete stream. Bytes after the end of the stream make it invalid: every
// stored value is exactly one stream.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream) {
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) fatal("out of memory for a brotli decoder");

  std::vector<std::uint8_t> out;
  out.reserve(stream.size());
  std::array<std::uint8_t, kChunkBytes> chunk;
  std::size_t consumed = 0;
  for (;;) {
    std::size_t avail_in = std::min(kChunkBytes, stream.size() - consumed);
    const std::uint8_t* next_in = stream.data() + consumed;
    std::size_t avail_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    consumed = static_cast<std::size_t>(next_in - stream.data());
    out.insert(out.end(), chunk.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (consumed != stream.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stream.size()) return std::nullopt;  // cut off
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> AssetTable::load(std::string_view key) const {
  const AssetEntry* entry = index_.find(key);
  if (entry == nullptr) return std::nullopt;
  return decompress(entry->bytes);
}

std::vector<PolicyHash> AssetTable::policy_hashes(std::string_view key) const {
  std::vector<PolicyHash> out(index_.global_hashes.begin(), index_.global_hashes.end());
  if (const AssetEntry* entry = index_.find(key)) {
    out.insert(out.end(), entry->policy_hashes.begin(), entry->policy_hashes.end());
  }
  return out;
}

}  // namespace duvrel::assets
