// The record that describes one window and its web view. Field names follow the entry's keys
// (`minWidth` -> min_width); every field starts at its default, so a default-constructed entry is
// the default window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/url.h"

namespace duvrel::shell {

// An address outside the application, or a path served by the local origin.
struct ExternalUrl {
  net::Url url;
};
struct AppUrl {
  std::string path;
};
using WebViewUrl = std::variant<ExternalUrl, AppUrl>;

struct PhysicalMargin {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
using PreventOverflow = std::variant<bool, PhysicalMargin>;

enum class Theme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };  // the first value is the default
enum class BackgroundThrottling { disabled, suspend, throttle };
enum class ScrollBarStyle { default_style, fluent_overlay };

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Color> color;
};

// What a page asking for a new window is allowed; the program configures none.
struct NewWindowPolicy {
  bool allow = false;
};

using Identifier16 = std::array<std::uint8_t, 16>;

inline constexpr char kDefaultWindowTitle[] = "Duvrel";
inline constexpr char kDefaultAppPath[] = "index.html";

struct WindowEntry {
  std::string label = "main";
  bool create = true;
  WebViewUrl url = AppUrl{kDefaultAppPath};
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = kDefaultWindowTitle;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  bool no_redirection_bitmap = false;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<net::Url> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool browser_accelerator_keys = true;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  std::optional<Identifier16> data_store_identifier;
  std::optional<Identifier16> profile_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::default_style;
  bool limit_navigations_to_app_bound_domains = false;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;
  std::optional<NewWindowPolicy> on_new_window;
};

}  // namespace duvrel::shell
