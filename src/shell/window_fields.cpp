#include "shell/window_fields.h"

#include <utility>
#include <variant>

namespace duvrel::shell {

std::optional<std::string_view> unsupported_window_field(const WindowEntry& entry) {
  // In the order of the entry's keys. Each needs more than a style bit or a call at creation
  // (a full-screen state, layered or composited drawing, an owner window, a second stacking
  // rule), or has no Windows meaning at all (all workspaces).
  const std::pair<bool, std::string_view> refused[] = {
      {entry.fullscreen, "fullscreen"},
      {entry.transparent, "transparent"},
      {entry.always_on_bottom, "alwaysOnBottom"},
      {entry.visible_on_all_workspaces, "visibleOnAllWorkspaces"},
      {entry.content_protected, "contentProtected"},
      {!entry.shadow, "shadow"},
      {entry.window_effects.has_value(), "windowEffects"},
      {entry.parent.has_value(), "parent"},
  };
  for (const auto& [asked, key] : refused) {
    if (asked) return key;
  }
  return std::nullopt;
}

std::optional<PhysicalMargin> overflow_margin(const WindowEntry& entry) {
  if (!entry.prevent_overflow) return std::nullopt;
  if (const bool* flag = std::get_if<bool>(&*entry.prevent_overflow)) {
    return *flag ? std::optional<PhysicalMargin>(PhysicalMargin{}) : std::nullopt;
  }
  return std::get<PhysicalMargin>(*entry.prevent_overflow);
}

}  // namespace duvrel::shell
