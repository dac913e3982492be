/*
 * Picks the folder by trying sources in order: the environment, the user-dirs file, then a fixed
 * name under the home folder. An environment value that is not absolute is passed over, and an
 * unreadable file simply yields no lines.
 */
#include "devhost/download_folder.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace duvrel::devhost {
namespace {

std::filesystem::path home() {
  const char* h = std::getenv("HOME");
  return h != nullptr && *h != '\0' ? std::filesystem::path(h) : std::filesystem::path("/tmp");
}

// The line XDG_DOWNLOAD_DIR="$HOME/..." of user-dirs.dirs (the file xdg-user-dirs writes).
std::optional<std::filesystem::path> from_user_dirs() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::filesystem::path base =
      config != nullptr && *config != '\0' ? std::filesystem::path(config) : home() / ".config";
  std::ifstream file(base / "user-dirs.dirs");
  std::string line;
  constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=\"";
  while (std::getline(file, line)) {
    // Without the size check, a line ending at the key's own quote would pass that quote off as
    // the closing one, and the length below would wrap.
    if (line.rfind(kKey, 0) != 0 || line.size() < kKey.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    // "$HOME/Downloads" skips six characters, because joining an absolute "/Downloads" would
    // replace the home path.
    if (value.rfind("$HOME", 0) == 0) return home() / value.substr(value.size() > 5 ? 6 : 5);
    if (!value.empty() && value[0] == '/') return std::filesystem::path(value);
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path user_download_folder() {
  if (const char* env = std::getenv("XDG_DOWNLOAD_DIR"); env != nullptr && env[0] == '/') {
    return env;
  }
  if (auto configured = from_user_dirs()) return *configured;
  return home() / "Downloads";
}

}  // namespace duvrel::devhost
