#include "webview2_runtime/keys/browser_keys.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "webview2_runtime/keys/virtual_keys.h"

namespace duvrel::devtools {
namespace {

constexpr double kZoomFactors[] = {0.25, 1.0 / 3, 0.5,  2.0 / 3, 0.75, 0.8, 0.9, 1.0, 1.1,
                                   1.25, 1.5,     1.75, 2.0,     2.5,  3.0, 4.0, 5.0};

}  // namespace

BrowserCommand browser_command(const WindowsKey& key) {
  const int held = key.modifiers;
  const bool shift = (held & kModifierShift) != 0;
  if ((held & (kModifierAlt | kModifierMeta)) != 0) return BrowserCommand::none;
  const bool ctrl = (held & kModifierCtrl) != 0;
  switch (key.virtual_key) {
    case vk::kF5:
      return shift || ctrl ? BrowserCommand::reload_ignoring_cache : BrowserCommand::reload;
    case vk::kBrowserRefresh:
      return BrowserCommand::reload;
    case vk::kR:
      if (!ctrl) return BrowserCommand::none;
      return shift ? BrowserCommand::reload_ignoring_cache : BrowserCommand::reload;
    default:
      break;
  }
  if (!ctrl) return BrowserCommand::none;
  switch (key.virtual_key) {
    case vk::kOemPlus:  // "=" and, with Shift, "+"
    case vk::kAdd:
      return BrowserCommand::zoom_in;
    case vk::kOemMinus:
    case vk::kSubtract:
      return BrowserCommand::zoom_out;
    case vk::k0:
    case vk::kNumpad0:
      return shift ? BrowserCommand::none : BrowserCommand::zoom_reset;
    default:
      return BrowserCommand::none;
  }
}

bool is_zoom_command(BrowserCommand command) {
  return command == BrowserCommand::zoom_in || command == BrowserCommand::zoom_out ||
         command == BrowserCommand::zoom_reset;
}

std::string browser_keys_guard_script() {
  // Every key and modifier combination that asks for a command, as keyCode * 16 + modifier bits.
  std::string codes;
  for (unsigned key = 1; key < 256; ++key) {
    for (int held = 0; held < 16; ++held) {
      if (browser_command({key, 0, false, false, held}) == BrowserCommand::none) continue;
      if (!codes.empty()) codes += ',';
      codes += std::to_string(key * 16 + static_cast<unsigned>(held));
    }
  }
  return "(() => {\n"
         "  const commands = new Set([" +
         codes +
         "]);\n"
         "  addEventListener('keydown', (e) => {\n"
         "    const held = (e.altKey ? " +
         std::to_string(kModifierAlt) + " : 0) | (e.ctrlKey ? " + std::to_string(kModifierCtrl) +
         " : 0) | (e.metaKey ? " + std::to_string(kModifierMeta) + " : 0) | (e.shiftKey ? " +
         std::to_string(kModifierShift) +
         " : 0);\n"
         "    if (e.isTrusted && commands.has(e.keyCode * 16 + held)) e.preventDefault();\n"
         "  }, true);\n"
         "})();\n";
}

double step_zoom_factor(double current, int steps) {
  const auto* nearest = std::min_element(
      std::begin(kZoomFactors), std::end(kZoomFactors),
      [&](double a, double b) { return std::abs(a - current) < std::abs(b - current); });
  const long index = std::distance(std::begin(kZoomFactors), nearest);
  // A factor between two steps (the program's own) goes to the next step in the direction asked.
  long from = index;
  if (steps > 0 && *nearest > current + 1e-9) from = index - 1;
  if (steps < 0 && *nearest < current - 1e-9) from = index + 1;
  const long last = static_cast<long>(std::size(kZoomFactors)) - 1;
  return kZoomFactors[std::clamp(from + steps, 0L, last)];
}

}  // namespace duvrel::devtools
