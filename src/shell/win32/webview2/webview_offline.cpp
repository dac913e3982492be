#include "shell/win32/webview2/webview_offline.h"

#include <utility>

#include "shell/offline_probe.h"
#include "shell/win32/text.h"
#include "shell/win32/webview2/engine_request.h"

namespace duvrel::shell::webview2 {
namespace {

constexpr wchar_t kTimerClass[] = L"DuvrelOfflineTimer";
constexpr UINT_PTR kTimerId = 1;
// How often probes are started and read while the offline page is shown.
constexpr UINT kTickMs = 250;
constexpr auto kReadInterval = std::chrono::milliseconds(kTickMs);

HWND make_timer_window(WNDPROC proc) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kTimerClass;
  RegisterClassExW(&wc);  // already registered by an earlier host: the same class
  return CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                         nullptr);
}

}  // namespace

OfflineReturn::OfflineReturn(std::string start_address)
    : start_address_(std::move(start_address)),
      policy_(start_address_),
      timer_window_(make_timer_window(window_proc)),
      self_(std::make_shared<OfflineReturn*>(this)) {
  if (timer_window_) {
    SetWindowLongPtrW(timer_window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

OfflineReturn::~OfflineReturn() {
  *self_ = nullptr;
  if (timer_window_) {
    KillTimer(timer_window_.get(), kTimerId);
    SetWindowLongPtrW(timer_window_.get(), GWLP_USERDATA, 0);
  }
}

LRESULT CALLBACK OfflineReturn::window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_TIMER && wparam == kTimerId) {
    if (auto* self = reinterpret_cast<OfflineReturn*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
      self->tick();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

void OfflineReturn::follow(ComPtr<ICoreWebView2> webview) {
  // Answers still on their way belong to the web view before.
  *self_ = nullptr;
  self_ = std::make_shared<OfflineReturn*>(this);
  webview_ = std::move(webview);
  policy_ = OfflinePolicy(start_address_);
  probe_.reset();
  reading_ = false;
  update_timer();
}

void OfflineReturn::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args) {
  UINT64 id = 0;
  LPWSTR uri = nullptr;
  if (args == nullptr || FAILED(args->get_NavigationId(&id)) || FAILED(args->get_Uri(&uri))) return;
  policy_.on_navigation_starting(id, take_string(uri), Clock::now());
  update_timer();
}

void OfflineReturn::on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args) {
  UINT64 id = 0;
  BOOL success = FALSE;
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  if (args == nullptr || FAILED(args->get_NavigationId(&id)) ||
      FAILED(args->get_IsSuccess(&success))) {
    return;
  }
  if (!success && FAILED(args->get_WebErrorStatus(&status)))
    status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  act(policy_.on_navigation_completed(
      id, success != FALSE, net::web_error_status(static_cast<int>(status)), Clock::now()));
  update_timer();
}

void OfflineReturn::act(const OfflineAction& action) {
  if (action.kind == OfflineAction::Kind::nothing || !webview_) return;
  // A navigation that cannot start leaves the engine's page; the policy hears of nothing and
  // stays where it is until the next navigation.
  webview_->Navigate(widen(action.address).c_str());
}

void OfflineReturn::update_timer() {
  using State = OfflinePolicy::State;
  const bool on =
      webview_ && (policy_.state() == State::waiting || policy_.state() == State::probing);
  if (on == timer_on_ || !timer_window_) return;
  timer_on_ = on;
  if (on) {
    SetTimer(timer_window_.get(), kTimerId, kTickMs, nullptr);
  } else {
    KillTimer(timer_window_.get(), kTimerId);
    probe_.reset();
  }
}

void OfflineReturn::tick() {
  if (!webview_) return;
  const auto now = Clock::now();
  if (auto probe = policy_.probe_due(now)) {
    probe_ = probe->id;
    webview_->ExecuteScript(widen(probe_start_script(*probe)).c_str(), nullptr);
    next_read_ = now + kReadInterval;
    return;
  }
  if (policy_.state() != OfflinePolicy::State::probing) probe_.reset();
  // Between probes the document is read too: its `online` event brings the next one forward.
  if (!reading_ && now >= next_read_) read_probe(probe_.value_or(0));
  update_timer();
}

void OfflineReturn::read_probe(std::uint64_t id) {
  reading_ = true;
  auto done = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>(
      [self = self_, id](HRESULT error, LPCWSTR json) {
        OfflineReturn* host = *self;
        if (host == nullptr) return S_OK;
        host->reading_ = false;
        const auto now = Clock::now();
        host->next_read_ = now + kReadInterval;
        // A script that could not run (the document going) reads as a failed probe.
        const ProbeReading reading =
            read_probe_json(SUCCEEDED(error) && json != nullptr ? narrow(json) : std::string());
        if (reading.online_event) host->policy_.on_connectivity_signal(now);
        if (id == 0 || host->probe_ != id || reading.outcome == ProbeReading::Outcome::pending)
          return S_OK;
        host->probe_.reset();
        host->act(host->policy_.on_probe_result(
            id, reading.outcome == ProbeReading::Outcome::reached, now));
        host->update_timer();
        return S_OK;
      });
  if (FAILED(webview_->ExecuteScript(widen(probe_read_script(id)).c_str(), done.Get())))
    reading_ = false;
}

}  // namespace duvrel::shell::webview2
