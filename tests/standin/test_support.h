// What the Windows tests of the web view host share: a scratch folder, running a program from it
// with extra environment variables and a time limit, and reading the stand-in's record.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace duvrel::test {

using Json = nlohmann::json;

// Folders the build put the stand-in and the hollow loader in (Wine paths, see CMakeLists.txt).
inline std::filesystem::path standin_dll() {
  return std::filesystem::path(DUVREL_STANDIN_DIR) / "WebView2Loader.dll";
}
inline std::filesystem::path hollow_loader_dll() {
  return std::filesystem::path(DUVREL_HOLLOW_LOADER_DIR) / "WebView2Loader.dll";
}

inline std::filesystem::path test_exe_folder() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(std::wstring(self, n)).parent_path();
}

// A fresh folder under the temp folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("duvrel-wv2-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(stamp));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void put(const std::filesystem::path& file) const {
    std::filesystem::copy_file(file, path_ / file.filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  DWORD exit_code = 0;
  bool timed_out = false;
  std::string stderr_text;
};

// Runs `exe` with the current environment plus `extra`, waits at most `limit`, and returns the
// exit code and what it wrote to standard error.
inline RunResult run_program(const std::filesystem::path& exe,
                             const std::map<std::wstring, std::wstring>& extra,
                             std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  RunResult result;
  const std::filesystem::path err_path = exe.parent_path() / "stderr.txt";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE err = CreateFileW(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);

  // Current environment with `extra` replacing or adding variables.
  std::map<std::wstring, std::wstring> variables;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* p = block; *p != L'\0'; p += wcslen(p) + 1) {
      std::wstring entry(p);
      const size_t eq = entry.find(L'=', 1);
      if (eq != std::wstring::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : extra) variables[name] = value;
  std::wstring environment;
  for (const auto& [name, value] : variables) environment += name + L"=" + value + L'\0';
  environment += L'\0';

  STARTUPINFOW si{sizeof si};
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdError = err;
  si.hStdOutput = err;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring command = L"\"" + exe.wstring() + L"\"";
  PROCESS_INFORMATION pi{};
  const std::wstring folder = exe.parent_path().wstring();
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT, environment.data(), folder.c_str(), &si, &pi)) {
    CloseHandle(err);
    result.exit_code = 0xFFFFFFFF;
    result.stderr_text = "CreateProcessW failed: " + std::to_string(GetLastError());
    return result;
  }
  CloseHandle(err);
  if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(limit.count())) == WAIT_TIMEOUT) {
    result.timed_out = true;
    TerminateProcess(pi.hProcess, 0xDEAD);
    WaitForSingleObject(pi.hProcess, INFINITE);
  }
  GetExitCodeProcess(pi.hProcess, &result.exit_code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::ifstream in(err_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  result.stderr_text = text.str();
  return result;
}

// The stand-in's record: one JSON value a line.
inline std::vector<Json> read_record(const std::filesystem::path& path) {
  std::vector<Json> entries;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) entries.push_back(Json::parse(line));
  }
  return entries;
}

// Entries whose `key` is `value`, in record order.
inline std::vector<Json> entries_with(const std::vector<Json>& record, const std::string& key,
                                      const std::string& value) {
  std::vector<Json> out;
  for (const Json& e : record) {
    if (e.contains(key) && e[key] == value) out.push_back(e);
  }
  return out;
}

// Position of the first entry whose `key` is `value`, or -1.
inline long index_of(const std::vector<Json>& record, const std::string& key,
                     const std::string& value) {
  for (size_t i = 0; i < record.size(); ++i) {
    if (record[i].contains(key) && record[i][key] == value) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace duvrel::test
