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
//   DUVREL_CHROMIUM_OFFLINE     while the file it names exists, requests to the served origins
//                               fail with net::ERR_INTERNET_DISCONNECTED and documents see the
//                               network gone (navigator.onLine false, `offline`); the program's
//                               own answers are unaffected (page_network.cpp)
//   DUVREL_CHROMIUM_STATUS      ADDRESS=STATUS pairs separated by "|": a served request whose
//                               address starts with ADDRESS is answered with that HTTP status and
//                               a short page (tests: an HTTP error from the service)
//   DUVREL_CHROMIUM_FORWARD     ADDRESS=TARGET pairs separated by "|": a served request whose
//                               address starts with ADDRESS goes to the network at TARGET followed
//                               by the rest of the address, unseen by the page (tests: the service
//                               answered by a loopback server, e.g. one whose certificate is not
//                               trusted)
//   DUVREL_CHROMIUM_EVALUATE    a file: whenever it appears, its text is run in the top document
//                               (as a test would type it into a console) and the file removed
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

// One ADDRESS=VALUE pair of DUVREL_CHROMIUM_STATUS or DUVREL_CHROMIUM_FORWARD.
struct AddressRule {
  std::string prefix;
  std::string value;
};

struct RuntimeConfig {
  std::wstring companion;
  std::vector<ServedFolder> served;
  std::wstring console_path;
  std::string close_on;
  std::string crash_on;
  std::wstring offline_path;
  std::vector<AddressRule> statuses;
  std::vector<AddressRule> forwards;
  std::wstring evaluate_path;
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
