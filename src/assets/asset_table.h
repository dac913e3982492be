// The program's store of built-in files: brotli streams by asset key, compiled in as constant
// data (see asset_table_data.h) and decompressed anew on every load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "assets/asset_table_data.h"

namespace duvrel::assets {

class AssetTable {
 public:
  // The empty table.
  AssetTable() = default;
  // A table over constant data made by the compiler; the data must outlive the table, which
  // static storage guarantees (temporaries are refused below).
  template <std::size_t N>
  explicit AssetTable(const AssetTableData<N>& data) noexcept : index_(data.index()) {}
  template <std::size_t N>
  AssetTable(const AssetTableData<N>&&) = delete;

  AssetTable(AssetTable&&) noexcept = default;
  AssetTable& operator=(AssetTable&&) noexcept = default;
  AssetTable(const AssetTable&) = delete;
  AssetTable& operator=(const AssetTable&) = delete;

  // Called once by the window shell at the ready event with the running application, after the
  // manifest's windows exist. The built-in table has nothing to do then.
  template <class RunningApplication>
  void on_ready(RunningApplication& /*app*/) const noexcept {}

  // The decompressed content of the entry with exactly this key, in a new buffer. Nothing when
  // there is no such entry or its stream is not valid brotli data or ends early; the two cases
  // look alike on purpose.
  std::optional<std::vector<std::uint8_t>> load(std::string_view key) const;

  // Every entry in table order, its bytes still compressed.
  std::span<const AssetEntry> entries() const noexcept { return index_.entries; }

  // The global hash entries, then those of the file with this key.
  std::vector<PolicyHash> policy_hashes(std::string_view key) const;

 private:
  AssetIndex index_;
};

}  // namespace duvrel::assets
