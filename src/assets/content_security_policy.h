// The "Content-Security-Policy" header of an HTML answer of the local origin, made from the
// configured policy and the asset table's hash entries for the answered file.
#pragma once

#include <span>
#include <string>

#include "assets/asset_table_data.h"
#include "common/result.h"
#include "manifest/manifest.h"

namespace duvrel::assets {

// The configured policy with each hash entry added as a source of its directive ("script-src"
// or "style-src"). A directive the policy lacks is made from "default-src", which it would
// otherwise inherit; with no "default-src" either, nothing restricts that kind and the hash is
// not needed. `modification` true leaves every directive as configured; a list of directive
// names leaves those. An error names what the header cannot carry (a directive name that is not
// a token, a source with a separator in it, a control character).
Result<std::string> policy_header_value(const manifest::ContentSecurityPolicy& policy,
                                        const manifest::PolicyModification& modification,
                                        std::span<const PolicyHash> hashes);

}  // namespace duvrel::assets
