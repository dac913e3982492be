// What a start-up failure was, in words a person can read: one sentence for the fatal report's
// dialog, before the technical report that IT reads. The codes are Windows HRESULTs, kept as
// numbers here so that the words are chosen (and tested) away from Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duvrel::shell {

// HRESULTs the words know (values as Windows defines them).
inline constexpr std::uint32_t kAccessDenied = 0x80070005;  // E_ACCESSDENIED
inline constexpr std::uint32_t kFileNotFound = 0x80070002;  // ... ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kPathNotFound = 0x80070003;  // ... ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t kDiskFull = 0x80070070;      // ... ERROR_DISK_FULL
inline constexpr std::uint32_t kFileInTheWay = 0x80070050;  // ... ERROR_FILE_EXISTS
inline constexpr std::uint32_t kInvalidState = 0x8007139F;  // ... ERROR_INVALID_STATE
inline constexpr std::uint32_t kAborted = 0x80004004;       // E_ABORT

// A Win32 error code as the HRESULT Windows makes of it (HRESULT_FROM_WIN32).
constexpr std::uint32_t hresult_from_win32(std::uint32_t error) {
  return error == 0 || (error & 0x80000000u) != 0 ? error : (error & 0xFFFFu) | 0x80070000u;
}

// The reason alone, lower case, no full stop: "access is denied". An unknown code reads as
// "error 0x8000FFFF".
std::string failure_reason(std::uint32_t hresult);

struct StartupFailure {
  enum class Step {
    data_folder,  // making or writing the web view's data folder
    runtime,      // finding or starting the WebView2 Runtime (the loader, the environment)
    web_view,     // making the web view once the runtime runs
  };
  Step step = Step::web_view;
  std::uint32_t hresult = 0;
  std::string path;  // the folder concerned, when there is one
  // What named that folder when it was not the program itself: "the WEBVIEW2_USER_DATA_FOLDER
  // variable", "a WebView2 policy of this computer".
  std::optional<std::string> named_by;
};

// One sentence, ending with a full stop, e.g. "Duvrel could not create its web view data folder
// C:\Users\a\AppData\Local\com.duvrelstudy.desktop: access is denied."
std::string failure_in_words(const StartupFailure& failure);

}  // namespace duvrel::shell
