// The Chromium-backed runtime's settings, from environment variables only it reads (the
// stand-in's DUVREL_STANDIN_RECORD works here too and records every call the program makes):
//   DUVREL_CHROMIUM_COMPANION   the Linux companion program (duvrel-relay), as a Unix path
//                               (/…) or a Windows one (Z:\…)
//   DUVREL_CHROMIUM_SERVE       origin=folder pairs separated by "|": requests to an origin that
//                               the program's own filters leave alone are answered from the
//                               folder (e.g. https://app.example=Z:\site), the way the study
//                               service would answer them; the companion answers them on the
//                               Linux side (duvrel-relay --serve)
//   DUVREL_CHROMIUM_CONSOLE     file every document's console lines and uncaught errors are
//                               appended to
//   DUVREL_CHROMIUM_CLOSE_ON    when a console line contains this text, the program's window is
//                               sent WM_CLOSE (tests end the program this way)
//   DUVREL_CHROMIUM_CRASH_ON    when a console line contains this text, the renderer of the
//                               document that wrote it (the page's, or an out-of-process frame's)
//                               is crashed with Page.crash, as often as the line appears (tests
//                               make a page that crashes on every load this way)
//   DUVREL_CHROMIUM_HEADED      the browser runs headed (its own window on the display)
//   DUVREL_CHROMIUM_BROWSER_LOG the browser's own diagnostics reach standard error
// Tests only, to show what a setting of the program's does by running without it: "1" or "0"
// overrides what the program set.
//   DUVREL_CHROMIUM_ZOOM_CONTROL           IsZoomControlEnabled (Ctrl with plus, minus, 0, wheel)
//   DUVREL_CHROMIUM_BROWSER_ACCELERATORS   AreBrowserAcceleratorKeysEnabled (F5, Ctrl+R, zoom keys)
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace duvrel::chromium_runtime {

struct ServedFolder {
  std::string origin;        // "https://host[:port]", no trailing slash
  std::wstring unix_folder;  // the folder as the companion on Linux names it; empty: unknown
};

struct RuntimeConfig {
  std::wstring companion;
  std::vector<ServedFolder> served;
  std::wstring console_path;
  std::string close_on;
  std::string crash_on;
  bool headed = false;
  bool browser_log = false;
  std::optional<bool> zoom_control;
  std::optional<bool> browser_accelerators;
};

const RuntimeConfig& runtime_config();

// The Linux path of a Windows path, for the companion: as given when it is one (/…), else through
// Wine; empty when there is none (not under Wine, or a drive Wine does not map).
std::wstring unix_path(const std::wstring& path);

}  // namespace duvrel::chromium_runtime
