// Settings, the record, strings and the dispatcher of the stand-in.
#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <map>
#include <mutex>

#include "events.h"
#include "standin.h"

namespace duvrel::standin {
std::optional<std::wstring> environment_variable(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
  value.resize(got);
  return value;
}

namespace {

std::optional<HRESULT> hresult_variable(const wchar_t* name, bool* sync = nullptr) {
  std::optional<std::wstring> text = environment_variable(name);
  if (!text || text->empty()) return std::nullopt;
  if (sync != nullptr && text->rfind(L"sync:", 0) == 0) {
    *sync = true;
    text->erase(0, 5);
  }
  const unsigned long value = std::wcstoul(text->c_str(), nullptr, 16);
  if (value == 0 || value == 1) return E_FAIL;
  return static_cast<HRESULT>(value);
}

thread_local int quiet_depth = 0;
std::mutex record_mutex;
std::atomic<long long> record_seq{0};
DWORD ui_thread_id = 0;

}  // namespace

const Config& config() {
  static const Config loaded = [] {
    Config s;
    s.record_path = environment_variable(L"DUVREL_STANDIN_RECORD");
    s.scenario_path = environment_variable(L"DUVREL_STANDIN_SCENARIO");
    s.fail_environment =
        hresult_variable(L"DUVREL_STANDIN_FAIL_ENVIRONMENT", &s.fail_environment_sync);
    s.hold_environment = environment_variable(L"DUVREL_STANDIN_HOLD_ENVIRONMENT").has_value();
    if (auto delay = environment_variable(L"DUVREL_STANDIN_DELAY_ENVIRONMENT")) {
      s.delay_environment_ms = static_cast<UINT>(std::wcstoul(delay->c_str(), nullptr, 10));
    }
    s.fail_controller = hresult_variable(L"DUVREL_STANDIN_FAIL_CONTROLLER");
    s.fail_version = hresult_variable(L"DUVREL_STANDIN_FAIL_VERSION");
    if (auto version = environment_variable(L"DUVREL_STANDIN_VERSION");
        version && !version->empty()) {
      s.browser_version = *version;
    }
    s.first_navigation_fails =
        environment_variable(L"DUVREL_STANDIN_FIRST_NAVIGATION_FAILS").has_value();
    s.first_versions_only = environment_variable(L"DUVREL_STANDIN_FIRST_VERSIONS").has_value();
    return s;
  }();
  return loaded;
}

int& create_response_failures() {
  static int failures = 0;
  return failures;
}

// Microseconds since the process was created, for timing the host's start-up from the record.
double microseconds_since_process_start() {
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
  GetSystemTimePreciseAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(now) - ticks(created)) / 10.0;  // 100 ns units
}

void record(Json entry) {
  const Config& s = config();
  if (!s.record_path) return;
  std::lock_guard lock(record_mutex);
  entry["seq"] = ++record_seq;
  entry["t_us"] = microseconds_since_process_start();
  if (ui_thread_id != 0 && GetCurrentThreadId() != ui_thread_id) entry["off_thread"] = true;
  const std::string line = entry.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  if (FILE* f = _wfopen(s.record_path->c_str(), L"ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

QuietRecord::QuietRecord() { ++quiet_depth; }
QuietRecord::~QuietRecord() { --quiet_depth; }

void record_call(std::string_view call, Json fields) {
  if (quiet_depth > 0) return;
  Json entry = Json::object();
  entry["call"] = call;
  for (auto& [key, value] : fields.items()) entry[key] = value;
  record(std::move(entry));
}

HRESULT not_implemented(const char* interface_name, const char* method) {
  record_call(std::string(interface_name) + "." + method, {{"not_implemented", true}});
  return E_NOTIMPL;
}

Json json_string_or_null(LPCWSTR text) {
  return text == nullptr ? Json(nullptr) : Json(narrow(text));
}

LPWSTR co_string(std::wstring_view text) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (out == nullptr) return nullptr;
  std::wmemcpy(out, text.data(), text.size());
  out[text.size()] = L'\0';
  return out;
}

HRESULT out_string(LPWSTR* out, std::wstring_view text) {
  if (out == nullptr) return E_POINTER;
  *out = co_string(text);
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

// --- dispatcher ---------------------------------------------------------------------------------

namespace {

constexpr UINT kRunTask = WM_APP + 0x51;
constexpr wchar_t kDispatcherClass[] = L"DuvrelStandinDispatcher";

HWND dispatcher_window = nullptr;
std::mutex task_mutex;
std::deque<std::function<void()>> tasks;
std::map<UINT_PTR, std::function<void()>> timed_tasks;
UINT_PTR next_timer_id = 1;

LRESULT CALLBACK dispatcher_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kRunTask) {
    std::function<void()> task;
    {
      std::lock_guard lock(task_mutex);
      if (tasks.empty()) return 0;
      task = std::move(tasks.front());
      tasks.pop_front();
    }
    task();
    return 0;
  }
  if (msg == WM_TIMER) {
    KillTimer(hwnd, wparam);
    std::function<void()> task;
    {
      std::lock_guard lock(task_mutex);
      auto it = timed_tasks.find(wparam);
      if (it == timed_tasks.end()) return 0;
      task = std::move(it->second);
      timed_tasks.erase(it);
    }
    task();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

HINSTANCE this_module() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&dispatcher_proc), &module);
  return module;
}

}  // namespace

void start_dispatcher() {
  if (dispatcher_window != nullptr) return;
  ui_thread_id = GetCurrentThreadId();
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = dispatcher_proc;
  wc.hInstance = this_module();
  wc.lpszClassName = kDispatcherClass;
  RegisterClassExW(&wc);
  dispatcher_window = CreateWindowExW(0, kDispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, wc.hInstance, nullptr);
}

bool on_ui_thread() { return GetCurrentThreadId() == ui_thread_id; }

void post(std::function<void()> task) {
  {
    std::lock_guard lock(task_mutex);
    tasks.push_back(std::move(task));
  }
  PostMessageW(dispatcher_window, kRunTask, 0, 0);
}

void post_after(UINT milliseconds, std::function<void()> task) {
  UINT_PTR id;
  {
    std::lock_guard lock(task_mutex);
    id = next_timer_id++;
    timed_tasks.emplace(id, std::move(task));
  }
  // A timer belongs to its window's thread, so it is set from there.
  post([id, milliseconds] { SetTimer(dispatcher_window, id, milliseconds, nullptr); });
}

}  // namespace duvrel::standin

namespace duvrel::standin {

EventRegistrationToken next_token() {
  static std::atomic<INT64> last{0};
  return EventRegistrationToken{++last};
}

}  // namespace duvrel::standin
