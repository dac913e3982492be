// The program's own asset table, generated from dist/ when the program is built.
#pragma once

#include "assets/asset_table.h"

namespace duvrel::assets {

// The built-in table; start-up hands it to build_manifest. Every call gives a table over the
// same constant data.
AssetTable builtin_assets();

}  // namespace duvrel::assets
