#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_key.h"
#include "assets/asset_table.h"
#include "assets/builtin_assets.h"
#include "duvrel/builtin_asset_data.h"
#include "test_streams.h"

namespace duvrel::assets {
namespace {

using testing::as_bytes;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The built-in page's stream, and broken copies of it, all made by the compiler.
constexpr std::span<const std::uint8_t> kPageStream = generated::kBuiltinAssets[0].bytes;
constexpr std::size_t kPageStreamSize = kPageStream.size();
constexpr auto kCutStream = testing::first_bytes<kPageStreamSize - 1>(kPageStream);
constexpr auto kHalfStream = testing::first_bytes<kPageStreamSize / 2>(kPageStream);
constexpr auto kTrailingByte = testing::with_trailing_byte<kPageStreamSize>(kPageStream);
// The reserved window-size code (RFC 7932, 9.1) in place of WBITS 22: invalid data.
constexpr auto kBadHeader = testing::with_byte<kPageStreamSize>(kPageStream, 0, 0x11);

// Larger than one 4096-byte chunk both ways, in several meta-blocks.
constexpr std::size_t kNoiseSize = 70000;
constexpr auto kNoise = testing::noise<kNoiseSize>(7);
constexpr auto kNoiseStream = testing::stored_stream<kNoiseSize>(kNoise);
constexpr auto kEmptyStream = testing::stored_stream<0>(std::string_view());

constexpr std::array<AssetEntry, 7> kEntries = {{
    {"/cut.html", kCutStream},
    {"/half.html", kHalfStream},
    {"/trailing.html", kTrailingByte},
    {"/bad-header.html", kBadHeader},
    {"/noise.bin", kNoiseStream},
    {"/empty.txt", kEmptyStream},
    {"/page.html", kPageStream},
}};
constexpr AssetTableData<kEntries.size()> kTestTable(kEntries);

TEST(AssetTable, BuiltinTableHoldsOnlyThePage) {
  const AssetTable table = builtin_assets();
  ASSERT_EQ(table.entries().size(), 1u);
  const AssetEntry& entry = table.entries()[0];
  EXPECT_EQ(entry.key, "/index.html");
  // Still compressed: a brotli stream with a 2^22 window, not the page's "<!doctype".
  ASSERT_FALSE(entry.bytes.empty());
  EXPECT_EQ(entry.bytes[0], 0x1B);
  const std::optional<Bytes> page = table.load("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_LT(entry.bytes.size(), page->size());
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(page->data()), 15), "<!doctype html>");
}

TEST(AssetTable, LookupIsExactByteForByte) {
  const AssetTable table = builtin_assets();
  const std::string_view misses[] = {"/INDEX.HTML",
                                     "index.html",
                                     "/",
                                     "",
                                     "/index.html/",
                                     "//index.html",
                                     "/index.htm",
                                     "/index.html ",
                                     std::string_view("/index.html\0", 12)};
  for (std::string_view key : misses) {
    EXPECT_FALSE(table.load(key).has_value()) << key;
  }
  EXPECT_TRUE(table.load(asset_key_from_path("./index.html")).has_value());
}

TEST(AssetTable, PolicyHashesAreEmptyForEveryKey) {
  const AssetTable builtin = builtin_assets();
  const AssetTable test_table(kTestTable);
  for (std::string_view key : {"/index.html", "/", "/missing", "/page.html", ""}) {
    EXPECT_TRUE(builtin.policy_hashes(key).empty()) << key;
    EXPECT_TRUE(test_table.policy_hashes(key).empty()) << key;
  }
}

TEST(AssetTable, BrokenStreamsLoadLikeMissingKeys) {
  const AssetTable table(kTestTable);
  for (std::string_view key :
       {"/cut.html", "/half.html", "/trailing.html", "/bad-header.html", "/missing.html"}) {
    EXPECT_FALSE(table.load(key).has_value()) << key;
  }
  // The intact copy of the same stream loads, so the failures above are the damage alone.
  const std::optional<Bytes> page = table.load("/page.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page, builtin_assets().load("/index.html"));
}

TEST(AssetTable, DecodesAnyValidStream) {
  const AssetTable table(kTestTable);
  const std::optional<Bytes> noise = table.load("/noise.bin");
  ASSERT_TRUE(noise.has_value());
  EXPECT_EQ(*noise, Bytes(kNoise.begin(), kNoise.end()));
  const std::optional<Bytes> empty = table.load("/empty.txt");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(AssetTable, EntriesKeepTableOrderAndStoredBytes) {
  const AssetTable table(kTestTable);
  ASSERT_EQ(table.entries().size(), kEntries.size());
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    EXPECT_EQ(table.entries()[i].key, kEntries[i].key);
    EXPECT_EQ(table.entries()[i].bytes.data(), kEntries[i].bytes.data());
    EXPECT_EQ(table.entries()[i].bytes.size(), kEntries[i].bytes.size());
  }
}

TEST(AssetTable, EmptyAndMovedFromTables) {
  AssetTable empty;
  EXPECT_TRUE(empty.entries().empty());
  EXPECT_FALSE(empty.load("/index.html").has_value());
  EXPECT_TRUE(empty.policy_hashes("/index.html").empty());

  AssetTable moved = builtin_assets();
  AssetTable target(std::move(moved));
  EXPECT_TRUE(target.load("/index.html").has_value());
  empty = std::move(target);
  EXPECT_TRUE(empty.load("/index.html").has_value());
}

// Many keys that differ in one byte: every key finds its own entry and nothing else does.
constexpr std::size_t kManyKeys = 200;
struct KeyStore {
  std::array<std::array<char, 12>, kManyKeys> text{};
};
constexpr KeyStore make_keys() {
  KeyStore s;
  for (std::size_t i = 0; i < kManyKeys; ++i) {
    const std::string_view base = "/f/000.html";
    for (std::size_t j = 0; j < base.size(); ++j) s.text[i][j] = base[j];
    s.text[i][3] = static_cast<char>('0' + i / 100);
    s.text[i][4] = static_cast<char>('0' + i / 10 % 10);
    s.text[i][5] = static_cast<char>('0' + i % 10);
  }
  return s;
}
constexpr KeyStore kKeys = make_keys();
constexpr std::array<std::uint8_t, 1> kTinyStream = {0x06};  // WBITS 16, last and empty
constexpr std::array<AssetEntry, kManyKeys> make_many() {
  std::array<AssetEntry, kManyKeys> entries{};
  for (std::size_t i = 0; i < kManyKeys; ++i) {
    entries[i] = AssetEntry{std::string_view(kKeys.text[i].data(), 11), kTinyStream};
  }
  return entries;
}
constexpr AssetTableData<kManyKeys> kManyTable(make_many());

TEST(AssetTable, PerfectHashFindsEveryKeyAndOnlyThose) {
  const AssetIndex index = kManyTable.index();
  for (std::size_t i = 0; i < kManyKeys; ++i) {
    const std::string_view key(kKeys.text[i].data(), 11);
    const AssetEntry* found = index.find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(found->key, key);
    std::string near(key);
    near[3] = 'x';
    EXPECT_EQ(index.find(near), nullptr) << near;
    EXPECT_EQ(index.find(std::string(key) + "x"), nullptr);
    EXPECT_EQ(index.find(key.substr(0, 10)), nullptr);
  }
  // The lookup is usable by the compiler too, which shows it needs no allocation.
  static_assert(kManyTable.index().find("/f/123.html") != nullptr);
  static_assert(kManyTable.index().find("/f/200.html") == nullptr);
  EXPECT_TRUE(AssetTable(kManyTable).load("/f/042.html").has_value());
}

}  // namespace
}  // namespace duvrel::assets
