// The permission vocabulary of the built-in command groups, as static tables. The permission set
// turns each command C into the permissions "allow-c" and "deny-c" (c = C with '_' -> '-').
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace duvrel::bridge {

struct GroupVocabulary {
  std::string_view group;
  // Commands whose allow- permission is in the group's default set, in default-set order.
  std::span<const std::string_view> default_commands;
  // The group's other commands.
  std::span<const std::string_view> other_commands;
};

// The nine described groups, by group name. `tray` is described though no plugin provides it.
extern const std::array<GroupVocabulary, 9> kGroupVocabularies;

// The default set of the "core" manifest: the nine group defaults, in this order.
extern const std::array<std::string_view, 9> kCoreDefaultSet;

// The app group's command that reports the window shell's version.
inline constexpr std::string_view kShellVersionCommand = "duvrel_version";

}  // namespace duvrel::bridge
