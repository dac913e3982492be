// The constant data behind an asset table: entries and a perfect-hash index over their keys,
// both built by the compiler. The index is made in a consteval constructor that also reads every
// stored byte, so a table can only ever hold bytes that were known when the program was built:
// nothing received at run time can be made into a table and reach the decoder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace duvrel::assets {

// One content-security source expression for the directive of its kind.
struct PolicyHash {
  enum class Kind { script, style };
  Kind kind = Kind::script;
  std::string_view source;

  friend constexpr bool operator==(const PolicyHash&, const PolicyHash&) = default;
};

// One built-in file: its key and its complete brotli stream, plus the hash entries that apply to
// this file only (for HTML files, when a content-security policy is configured).
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> bytes;
  std::span<const PolicyHash> policy_hashes = {};
};

namespace detail {

// FNV-1a over the key's bytes; the index then mixes it with per-bucket seeds.
constexpr std::uint64_t key_hash(std::string_view key) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

// A strong 64-bit finaliser, so that nearby keys spread over all buckets and slots.
constexpr std::uint64_t mix(std::uint64_t x) noexcept {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return x;
}

constexpr std::size_t bucket_of(std::uint64_t hash, std::size_t buckets) noexcept {
  return static_cast<std::size_t>(mix(hash) % buckets);
}

constexpr std::size_t slot_of(std::uint64_t hash, std::uint32_t seed, std::size_t slots) noexcept {
  return static_cast<std::size_t>(mix(hash + (std::uint64_t{seed} + 1) * 0x9e3779b97f4a7c15ull) &
                                  (slots - 1));
}

// About two keys a bucket, and a power-of-two slot array that is at most half full: the seed
// search then ends after a few tries per bucket, well inside the compiler's evaluation limits.
constexpr std::size_t bucket_count(std::size_t keys) noexcept { return keys / 2 + 1; }
constexpr std::size_t slot_count(std::size_t keys) noexcept {
  std::size_t slots = 1;
  while (slots < 2 * keys) slots *= 2;
  return slots;
}

inline constexpr std::uint32_t kMaxSeedTries = 1u << 16;

}  // namespace detail

// What the run-time table reads: spans over the constant data of an AssetTableData.
struct AssetIndex {
  std::span<const AssetEntry> entries;
  std::span<const std::uint32_t> seeds;  // per bucket
  std::span<const std::uint32_t> slots;  // entry index + 1; 0 marks a free slot
  std::span<const PolicyHash> global_hashes;

  // Exact byte-for-byte match in constant time: one hash of the key, one slot, one comparison.
  constexpr const AssetEntry* find(std::string_view key) const noexcept {
    if (entries.empty()) return nullptr;
    const std::uint64_t h = detail::key_hash(key);
    const std::uint32_t seed = seeds[detail::bucket_of(h, seeds.size())];
    const std::uint32_t slot = slots[detail::slot_of(h, seed, slots.size())];
    if (slot == 0) return nullptr;
    const AssetEntry& entry = entries[slot - 1];
    return entry.key == key ? &entry : nullptr;
  }
};

// N entries with their perfect-hash index ("hash and displace": keys fall into buckets, and
// each bucket gets the first seed that puts all of its keys into free slots). Objects of this
// type are made by the compiler only; they must have static storage duration.
template <std::size_t N>
class AssetTableData {
 public:
  static constexpr std::size_t kBuckets = detail::bucket_count(N);
  static constexpr std::size_t kSlots = detail::slot_count(N);

  consteval explicit AssetTableData(const std::array<AssetEntry, N>& entries,
                                    std::span<const PolicyHash> global_hashes = {})
      : entries_(entries), global_hashes_(global_hashes) {
    std::array<std::uint64_t, N> hashes{};
    for (std::size_t i = 0; i < N; ++i) {
      const AssetEntry& e = entries_[i];
      if (e.key.empty() || e.key.front() != '/') throw "asset keys begin with '/'";
      if (e.bytes.empty()) throw "every asset is a complete brotli stream";
      // Reading every byte here is what keeps run-time data out: the compiler accepts this
      // constructor only when the bytes are themselves constants.
      unsigned checksum = 0;
      for (std::uint8_t b : e.bytes) checksum += b;
      static_cast<void>(checksum);
      hashes[i] = detail::key_hash(e.key);
      for (std::size_t j = 0; j < i; ++j) {
        if (entries_[j].key == e.key) throw "duplicate asset key";
        if (hashes[j] == hashes[i]) throw "two asset keys share a hash; change detail::key_hash";
      }
    }
    place(hashes);
  }

  constexpr AssetIndex index() const noexcept {
    return AssetIndex{entries_, seeds_, slots_, global_hashes_};
  }

 private:
  constexpr void place(const std::array<std::uint64_t, N>& hashes) {
    // Group the entry indices by bucket (a counting sort), then place the fullest buckets first,
    // while most slots are still free.
    std::array<std::size_t, kBuckets + 1> start{};
    for (std::size_t i = 0; i < N; ++i) ++start[detail::bucket_of(hashes[i], kBuckets) + 1];
    for (std::size_t b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
    std::array<std::size_t, N> members{};
    std::array<std::size_t, kBuckets> filled{};
    for (std::size_t i = 0; i < N; ++i) {
      const std::size_t b = detail::bucket_of(hashes[i], kBuckets);
      members[start[b] + filled[b]++] = i;
    }
    for (std::size_t want = N; want > 0; --want) {
      for (std::size_t b = 0; b < kBuckets; ++b) {
        if (filled[b] == want) place_bucket(b, start[b], want, members, hashes);
      }
    }
  }

  constexpr void place_bucket(std::size_t b, std::size_t first, std::size_t count,
                              const std::array<std::size_t, N>& members,
                              const std::array<std::uint64_t, N>& hashes) {
    for (std::uint32_t seed = 0; seed < detail::kMaxSeedTries; ++seed) {
      std::array<std::size_t, N> taken{};
      bool fits = true;
      for (std::size_t k = 0; k < count && fits; ++k) {
        taken[k] = detail::slot_of(hashes[members[first + k]], seed, kSlots);
        fits = slots_[taken[k]] == 0;
        for (std::size_t j = 0; j < k && fits; ++j) fits = taken[j] != taken[k];
      }
      if (!fits) continue;
      seeds_[b] = seed;
      for (std::size_t k = 0; k < count; ++k) {
        slots_[taken[k]] = static_cast<std::uint32_t>(members[first + k] + 1);
      }
      return;
    }
    throw "no seed places this bucket of asset keys";
  }

  std::array<AssetEntry, N> entries_;
  std::span<const PolicyHash> global_hashes_;
  std::array<std::uint32_t, kBuckets> seeds_{};
  std::array<std::uint32_t, kSlots> slots_{};
};

}  // namespace duvrel::assets
