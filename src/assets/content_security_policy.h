// The "Content-Security-Policy" header of an HTML answer of the local origin, made from the
// configured policy and the asset table's hash entries for the answered file.
#pragma once

#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "assets/asset_table_data.h"
#include "common/result.h"

namespace duvrel::assets {

// One policy text, or directive name -> sources.
using ContentSecurityPolicy =
    std::variant<std::string, std::map<std::string, std::vector<std::string>>>;
// A flag, or the directive names whose policy may be modified.
using PolicyModification = std::variant<bool, std::vector<std::string>>;

// The configured policy with each hash entry added as a source of its directive ("script-src"
// or "style-src"). A directive the policy lacks is made from "default-src", which it would
// otherwise inherit; with no "default-src" either, nothing restricts that kind and the hash is
// not needed. `modification` true leaves every directive as configured; a list of directive
// names leaves those. An error names what the header cannot carry (a directive name that is not
// a token, a source with a separator in it, a control character).
Result<std::string> policy_header_value(const ContentSecurityPolicy& policy,
                                        const PolicyModification& modification,
                                        std::span<const PolicyHash> hashes);

}  // namespace duvrel::assets
