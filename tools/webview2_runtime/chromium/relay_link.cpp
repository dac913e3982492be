#include "relay_link.h"

#include <windows.h>

#include <ws2tcpip.h>
// after windows.h, which it builds on
#include <bcrypt.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "devtools/json.h"

#include "runtime_config.h"
#include "webview2_runtime/objects/scale_watch.h"

namespace duvrel::chromium_runtime {
namespace {

// The browser's cold start under Wine on a loaded machine can take several seconds.
constexpr auto kStartTimeout = std::chrono::seconds(60);

std::string random_token() {
  unsigned char bytes[24];
  if (!BCRYPT_SUCCESS(
          BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return {};
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kDigits[b >> 4];
    token += kDigits[b & 15];
  }
  return token;
}

// The profile, for the companion's environment: a Linux path, which may be long, stays off the
// command line whose length Wine's start of a Linux program is sensitive to.
std::wstring profile_setting(const std::wstring& profile) {
  return L"DUVREL_RELAY_PROFILE=" + profile;
}

// The current environment with the companion's own entries ("NAME=value") in place of any
// inherited ones, as CreateProcessW takes it.
std::wstring environment_with(const std::vector<std::wstring>& entries) {
  std::wstring block;
  if (LPWCH strings = GetEnvironmentStringsW()) {
    for (LPWCH p = strings; *p != L'\0'; p += wcslen(p) + 1) {
      bool replaced = false;
      for (const std::wstring& entry : entries) {
        const size_t name = entry.find(L'=') + 1;
        replaced = replaced || _wcsnicmp(p, entry.c_str(), name) == 0;
      }
      if (!replaced) block.append(p).push_back(L'\0');
    }
    FreeEnvironmentStringsW(strings);
  }
  for (const std::wstring& entry : entries) block.append(entry).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// Whether the file is a Windows program ("MZ"): such a companion would stay suspended below.
bool is_windows_program(const std::wstring& path) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char magic[2] = {};
  DWORD read = 0;
  const bool mz =
      ReadFile(file, magic, 2, &read, nullptr) && read == 2 && magic[0] == 'M' && magic[1] == 'Z';
  CloseHandle(file);
  return mz;
}

bool start_companion(unsigned short port, const std::string& token, double scale,
                     const std::wstring& profile, std::string& error) {
  const RuntimeConfig& config = runtime_config();
  if (config.companion.empty()) {
    error = "DUVREL_CHROMIUM_COMPANION names no companion program (duvrel-relay)";
    return false;
  }
  if (is_windows_program(config.companion)) {
    error =
        "DUVREL_CHROMIUM_COMPANION names a Windows program; the companion is the Linux "
        "duvrel-relay";
    return false;
  }
  std::wstring command =
      L"\"" + config.companion + L"\" --relay-connect 127.0.0.1:" + std::to_wstring(port);
  if (config.headed) command += L" --headed";
  if (scale != 1.0) {
    wchar_t text[32];
    swprintf(text, 32, L" --device-scale %.4g", scale);
    command += text;
  }
  if (config.browser_log) command += L" --browser-log";
  for (const ServedFolder& served : config.served) {
    // A quote cannot be passed inside a quoted argument; such a folder is not served.
    if (served.unix_folder.empty() || served.unix_folder.find(L'"') != std::wstring::npos) continue;
    command += L" --serve \"" + std::wstring(served.origin.begin(), served.origin.end()) + L"=" +
               served.unix_folder + L"\"";
  }
  std::wstring environment =
      environment_with({L"DUVREL_RELAY_TOKEN=" + std::wstring(token.begin(), token.end()),
                        profile_setting(profile)});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Wine starts a Linux program by fork and exec and has no process or thread to return, and
  // Wine 8 then fills PROCESS_INFORMATION from locals it never set: whatever earlier calls left on
  // the stack, often the value of one of this process's own live handles (its desktop, window
  // station, a registry key, an event; here the value was the length of DUVREL_CHROMIUM_SERVE). So
  // nothing in it is used or closed (closing the desktop's handle made the program's next window
  // fail with "Invalid handle"), and the start is asked suspended so that CreateProcessW does not
  // resume a thread by that value either; a Linux program is not suspended by it and runs. The
  // socket is how the two track each other.
  PROCESS_INFORMATION unused{};
  if (!CreateProcessW(config.companion.c_str(), command.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_SUSPENDED,
                      environment.data(), nullptr, &startup, &unused)) {
    error = "cannot start the companion (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  return true;
}

// Waits until `socket` is readable or the deadline passes.
bool wait_readable(SOCKET socket, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval wait{static_cast<long>(left.count() / 1000),
               static_cast<long>(left.count() % 1000 * 1000)};
  return select(0, &set, nullptr, nullptr, &wait) == 1;
}

// Reads until a NUL has arrived; the message before it and whatever came after.
bool read_message(SOCKET socket, std::chrono::steady_clock::time_point deadline,
                  std::string& message, std::string& rest) {
  std::string buffer;
  char chunk[4096];
  for (;;) {
    if (const size_t end = buffer.find('\0'); end != std::string::npos) {
      message = buffer.substr(0, end);
      rest = buffer.substr(end + 1);
      return true;
    }
    // A hello is short; anything longer is not the companion.
    if (buffer.size() > 4096 || !wait_readable(socket, deadline)) return false;
    const int n = recv(socket, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace

std::unique_ptr<RelayLink> RelayLink::open(const std::wstring& profile, std::string& error,
                                           bool& profile_in_use) {
  profile_in_use = false;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    error = "Winsock did not start";
    return nullptr;
  }
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) {
    error = "no socket";
    return nullptr;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 4) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    error = "cannot listen on 127.0.0.1";
    closesocket(listener);
    return nullptr;
  }
  const std::string token = random_token();
  if (token.empty()) {
    error = "no random token";
    closesocket(listener);
    return nullptr;
  }
  // The page's pixels come at the browser's scale: the screen's, so frames are physical pixels.
  const double scale = standin::window_scale(nullptr);
  if (!start_companion(ntohs(address.sin_port), token, scale, profile, error)) {
    closesocket(listener);
    return nullptr;
  }

  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  SOCKET connection = INVALID_SOCKET;
  std::string rest;
  while (connection == INVALID_SOCKET) {
    if (!wait_readable(listener, deadline)) {
      error = "the companion did not connect back";
      closesocket(listener);
      return nullptr;
    }
    SOCKET candidate = accept(listener, nullptr, nullptr);
    if (candidate == INVALID_SOCKET) continue;
    std::string hello;
    if (read_message(candidate, deadline, hello, rest) && hello == token) {
      connection = candidate;
    } else {
      closesocket(candidate);  // not the companion we started
    }
  }
  closesocket(listener);  // one connection, ever

  auto link = std::unique_ptr<RelayLink>(new RelayLink(connection));
  std::string ready;
  std::string after;
  // The ready message may already sit in what followed the token.
  if (const size_t end = rest.find('\0'); end != std::string::npos) {
    ready = rest.substr(0, end);
    after = rest.substr(end + 1);
  } else {
    std::string more;
    if (!read_message(connection, deadline, more, after)) {
      error = "the companion did not report the browser";
      return nullptr;
    }
    ready = rest + more;
  }
  const std::optional<devtools::Json> hello = devtools::parse_json(ready);
  if (!hello || !hello->is_object() || devtools::string_member(*hello, "relay") != "ready") {
    const std::string why = hello ? devtools::string_member(*hello, "error") : std::string();
    profile_in_use = hello && hello->is_object() && devtools::bool_member(*hello, "profileInUse");
    error = "the browser did not start: " +
            (hello && hello->is_object() ? (why.empty() ? std::string("unknown") : why) : ready);
    return nullptr;
  }
  link->browser_scale_ = scale;
  link->browser_pid_ =
      static_cast<unsigned long>(devtools::integer_member(*hello, "browserPid").value_or(0));
  link->pending_ = std::move(after);
  return link;
}

RelayLink::~RelayLink() {
  closed_ = true;
  shutdown(socket_, SD_BOTH);
  closesocket(socket_);
  if (reader_.joinable()) reader_.join();
}

void RelayLink::start_reading(std::function<void(std::string)> on_message,
                              std::function<void()> on_closed) {
  on_message_ = std::move(on_message);
  on_closed_ = std::move(on_closed);
  reader_ = std::thread([this] { read_loop(); });
}

void RelayLink::read_loop() {
  std::string buffer = std::move(pending_);
  size_t scanned = 0;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    size_t start = 0;
    // Only new bytes are searched: frames arrive as megabytes in many pieces.
    for (size_t end; (end = buffer.find('\0', scanned)) != std::string::npos;) {
      on_message_(buffer.substr(start, end - start));
      start = end + 1;
      scanned = start;
    }
    buffer.erase(0, start);
    scanned = buffer.size();
    const int n = recv(socket_, chunk.data(), static_cast<int>(chunk.size()), 0);
    if (n <= 0) break;
    buffer.append(chunk.data(), static_cast<size_t>(n));
  }
  closed_ = true;
  if (on_closed_) on_closed_();
}

bool RelayLink::send(const std::string& message) {
  std::lock_guard lock(send_mutex_);
  if (closed_) return false;
  std::string framed = message;
  framed.push_back('\0');
  size_t sent = 0;
  while (sent < framed.size()) {
    const int n = ::send(socket_, framed.data() + sent, static_cast<int>(framed.size() - sent), 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace duvrel::chromium_runtime
