// Content types by file-name extension: one table for the local origin and the folder sites.
// The local origin keeps exactly its own types (it decides text kinds by extension, sniffs the
// rest and falls back by extension); the folder sites use every entry, theirs included.
#pragma once

#include <string_view>

namespace duvrel::net {

enum class ExtensionUse {
  text,      // decided by the extension before any sniffing: text has no signature
  fallback,  // when the body's leading bytes say nothing better
  folder,    // folder sites only
};

struct ExtensionType {
  std::string_view extension;  // ASCII lower case, no dot
  std::string_view type;
  ExtensionUse use;
};

// The entry for an extension in ASCII lower case, or nullptr.
const ExtensionType* find_extension_type(std::string_view extension);

}  // namespace duvrel::net
