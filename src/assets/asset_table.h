// Built-in files by path key. Placeholder shape until the generated table lands.
#pragma once

namespace duvrel::assets {

class AssetTable {
 public:
  AssetTable() = default;
  AssetTable(AssetTable&&) noexcept = default;
  AssetTable& operator=(AssetTable&&) noexcept = default;
  AssetTable(const AssetTable&) = delete;
  AssetTable& operator=(const AssetTable&) = delete;
};

}  // namespace duvrel::assets
