#include "assets/builtin_assets.h"

#include "duvrel/builtin_asset_data.h"

namespace duvrel::assets {

AssetTable builtin_assets() {
  static constexpr AssetTableData<generated::kBuiltinAssets.size()> kTable(
      generated::kBuiltinAssets);
  return AssetTable(kTable);
}

}  // namespace duvrel::assets
