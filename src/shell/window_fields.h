// Which of a window entry's fields the Windows shell carries out. An entry asking for something the
// shell does not do is refused, naming the field, rather than opened as if it had not asked.
#pragma once

#include <optional>
#include <string_view>

#include "shell/geometry.h"
#include "shell/window_entry.h"

namespace duvrel::shell {

// The key of the first field that holds a value other than its default and that the shell does
// not apply to the window; absent when the shell can make the window as the entry describes it.
std::optional<std::string_view> unsupported_window_field(const WindowEntry& entry);

// The margin `preventOverflow` keeps free of the work area, or absent when it asks for nothing.
std::optional<PhysicalMargin> overflow_margin(const WindowEntry& entry);

}  // namespace duvrel::shell
