// Semantic Versioning 2.0.0 versions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace duvrel::manifest {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // identifiers after '-', in order
  std::vector<std::string> build;        // identifiers after '+', in order

  bool operator==(const Version&) const = default;
};

Result<Version> parse_version(std::string_view text);

}  // namespace duvrel::manifest
