// The window entry's fields the shell refuses, each with its key and how an entry asks for it:
// one table for the portable check and for the windows the Windows shell makes.
#pragma once

#include "shell/window_entry.h"

namespace duvrel::test {

struct RefusedField {
  const char* key;
  void (*ask)(shell::WindowEntry&);
};

using shell::WindowEntry;

inline constexpr RefusedField kRefusedWindowFields[] = {
    {"fullscreen", [](WindowEntry& e) { e.fullscreen = true; }},
    {"transparent", [](WindowEntry& e) { e.transparent = true; }},
    {"alwaysOnBottom", [](WindowEntry& e) { e.always_on_bottom = true; }},
    {"visibleOnAllWorkspaces", [](WindowEntry& e) { e.visible_on_all_workspaces = true; }},
    {"contentProtected", [](WindowEntry& e) { e.content_protected = true; }},
    {"shadow", [](WindowEntry& e) { e.shadow = false; }},
    // Present at all is a request, even an empty one.
    {"windowEffects", [](WindowEntry& e) { e.window_effects = shell::WindowEffects{}; }},
    {"parent", [](WindowEntry& e) { e.parent = "main"; }},
};

}  // namespace duvrel::test
