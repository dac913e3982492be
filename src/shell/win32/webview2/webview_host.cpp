#include "shell/win32/webview2/webview_host.h"

#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <map>
#include <memory>
#include <utility>
#include <variant>

#include "assets/local_scheme.h"
#include "bridge/page_names.h"
#include "common/fatal.h"
#include "common/test_hooks.h"
#include "shell/browser_arguments.h"
#include "shell/data_folder_choice.h"
#include "shell/shell_constants.h"
#include "shell/startup_failure.h"
#include "shell/win32/data_folder.h"
#include "shell/win32/system_library.h"
#include "shell/win32/text.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/data_folder_notice.h"
#include "shell/win32/webview2/engine_request.h"
#include "shell/win32/webview2/environment_options.h"
#include "shell/win32/webview2/errors.h"
#include "shell/win32/webview2/message_pump.h"
#include "shell/win32/window_events.h"

namespace duvrel::shell::webview2 {
namespace {

constexpr wchar_t kHostWindowClass[] = L"DuvrelWebViewHost";
constexpr UINT_PTR kParentSubclassId = 0x64757672;  // "duvr"
constexpr UINT_PTR kHostSubclassId = 0x64757677;    // "duvw"
constexpr std::string_view kBlankAddress = "about:blank";

LRESULT CALLBACK host_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// The host's child-window class. A class of that name registered with another procedure (left
// by someone else in this process) is replaced.
Result<Unit> register_host_window_class(HINSTANCE instance) {
  WNDCLASSEXW existing{sizeof existing};
  if (GetClassInfoExW(instance, kHostWindowClass, &existing)) {
    if (existing.lpfnWndProc == host_window_proc) return Unit{};
    UnregisterClassW(kHostWindowClass, instance);
  }
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = host_window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = kHostWindowClass;
  if (RegisterClassExW(&wc) == 0) return windows_error(GetLastError());
  return Unit{};
}

Result<HWND> create_host_window(HWND parent) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (auto registered = register_host_window_class(instance); !registered) {
    return registered.error();
  }
  RECT client{};
  if (!GetClientRect(parent, &client)) return windows_error(GetLastError());
  const DWORD style = WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE;
  HWND hwnd = CreateWindowExW(0, kHostWindowClass, L"", style, 0, 0, client.right - client.left,
                              client.bottom - client.top, parent, nullptr, instance, nullptr);
  if (hwnd == nullptr) return windows_error(GetLastError());
  return hwnd;
}

// The folder the web view keeps its data in, made and proved writable first (the choice is
// shell/data_folder_choice.h's). When neither it nor the fallback can be used, the error, with
// the fatal report's sentence set.
Result<DataFolderChoice> data_folder(const WindowEntry& entry,
                                     const manifest::Manifest& app_manifest) {
  const KnownFolderPathFn lookup = test_hooks().known_folder_path != nullptr
                                       ? test_hooks().known_folder_path
                                       : known_folder_path_function();
  auto chosen = choose_web_view_data_folder(entry, app_manifest, lookup);
  if (auto* choice = std::get_if<DataFolderChoice>(&chosen)) return std::move(*choice);
  const DataFolderFailure& failure = std::get<DataFolderFailure>(chosen);
  set_fatal_summary(failure_in_words(startup_failure_of(failure)));
  return make_error("web view data folder " + narrow(failure.problem.folder) + ": " +
                    hresult_text(static_cast<HRESULT>(failure.problem.hresult)));
}

// The fatal report's sentence for a failed environment, where its code has words: a folder
// that IT's WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names and that is not there, or what went wrong
// with the data folder (another program using it with other options, say).
void note_creation_failure(const Error& error, const std::wstring& folder) {
  if (!error.code || error.code->kind != SystemCode::Kind::hresult) return;
  StartupFailure failure;
  failure.step = StartupFailure::Step::web_view;
  failure.hresult = error.code->value;
  failure.path = narrow(folder);
  wchar_t runtime[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(kWebView2BrowserFolderVariable, runtime, MAX_PATH);
  if ((failure.hresult == kFileNotFound || failure.hresult == kPathNotFound) && length > 0 &&
      length <= MAX_PATH) {
    failure.step = StartupFailure::Step::runtime;
    failure.path = narrow(std::wstring_view(runtime, length));
    failure.named_by = "the " + narrow(kWebView2BrowserFolderVariable) + " variable";
  }
  set_fatal_summary(failure_in_words(failure));
}

// One environment per data folder (empty: none), shared by the web views that use it. Main
// thread only.
std::map<std::wstring, ComPtr<ICoreWebView2Environment>>& environments() {
  static std::map<std::wstring, ComPtr<ICoreWebView2Environment>> shared;
  return shared;
}

// The controller's default background: an entry colour made opaque unless fully transparent;
// transparent black for a transparent web view without one; none otherwise.
std::optional<COREWEBVIEW2_COLOR> default_background(const WindowEntry& entry) {
  if (entry.background_color) {
    const Color& c = *entry.background_color;
    return COREWEBVIEW2_COLOR{static_cast<BYTE>(c.a == 0 ? 0 : 255), c.r, c.g, c.b};
  }
  if (entry.transparent) return COREWEBVIEW2_COLOR{0, 0, 0, 0};
  return std::nullopt;
}

}  // namespace

std::optional<std::string> start_address(const WindowEntry& entry) {
  std::string address;
  if (const auto* external = std::get_if<ExternalUrl>(&entry.url)) {
    address = external->url.href();
  } else {
    std::string_view path = std::get<AppUrl>(entry.url).path;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    address =
        std::string(assets::local_origin_address(entry.use_https_scheme)) + "/" + std::string(path);
  }
  if (address == kBlankAddress) return std::nullopt;
  return address;
}

WebViewHost::WebViewHost(HWND parent, HWND host_window, HostServices services,
                         const WindowEntry& entry, const manifest::Manifest& app_manifest,
                         const Loader& loader)
    : parent_(parent),
      entry_(entry),
      manifest_(app_manifest),
      loader_(loader),
      host_window_(host_window),
      services_(std::move(services)) {
  // A service on the network can be out of reach; the program's own pages cannot.
  if (std::holds_alternative<ExternalUrl>(entry.url)) {
    if (const std::optional<std::string> address = start_address(entry))
      offline_ = std::make_unique<OfflineReturn>(*address);
  }
}

WebViewHost::~WebViewHost() { end(EndReason::released); }

Result<std::unique_ptr<WebViewHost>> WebViewHost::attach(HWND parent, const WindowEntry& entry,
                                                         const manifest::Manifest& app_manifest,
                                                         const Loader& loader,
                                                         HostServices services) {
  // WebView2 requires a single-threaded apartment and its drag and drop needs OLE on top of it:
  // OleInitialize enters the apartment as CoInitializeEx(COINIT_APARTMENTTHREADED) does. Entered
  // here, not when the loop is made, so the window shows without waiting for OLE; the thread keeps
  // both for the process's life.
  if (const HRESULT hr = OleInitialize(nullptr); FAILED(hr)) {
    return webview2_error(hr, "OleInitialize");
  }
  const SubclassFunctions* subclass = subclass_functions();
  if (subclass == nullptr) return windows_error(ERROR_PROC_NOT_FOUND);
  Result<HWND> host_window = create_host_window(parent);
  if (!host_window) return host_window.error();

  std::unique_ptr<WebViewHost> host(
      new WebViewHost(parent, *host_window, std::move(services), entry, app_manifest, loader));
  // Both subclasses before the first wait: the window is already visible, and with a runtime
  // that takes seconds to start, its resizes must reach the web view's window meanwhile.
  if (!subclass->set(host->host_window_.get(), host_subclass, kHostSubclassId,
                     reinterpret_cast<DWORD_PTR>(host.get()))) {
    const DWORD error = GetLastError();
    host->end(EndReason::failed);
    return windows_error(error);
  }
  if (!subclass->set(parent, parent_subclass, kParentSubclassId,
                     reinterpret_cast<DWORD_PTR>(host.get()))) {
    const DWORD error = GetLastError();
    host->end(EndReason::failed);
    return windows_error(error);
  }
  bool quit = false;
  Result<Unit> created = host->make_webview(quit);
  // Ended meanwhile (the window destroyed), or told to quit: abandoned, not failed. A step that
  // completed as the window went may have made more since the end: that goes too.
  if (host->state_ == HostState::ended) {
    host->release_webview();
    return host;
  }
  if (quit) {
    host->end(EndReason::quit);
    return host;
  }
  if (created) created = host->show();
  if (!created) {
    host->end(EndReason::failed);
    return created.error();
  }
  host->state_ = HostState::live;
  return host;
}

Result<Unit> WebViewHost::show() {
  // Shown only now, when everything is in place.
  if (const HRESULT hr = controller_->put_IsVisible(TRUE); FAILED(hr)) {
    return webview2_error(hr, "put_IsVisible");
  }
  if (entry_.focus) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  return Unit{};
}

void WebViewHost::end(EndReason reason) {
  if (state_ == HostState::ended) return;
  state_ = HostState::ended;
  release_webview();
  // The application window's subclass is taken off by the window's own WM_DESTROY when that is
  // what ended the web view; the host window goes by itself with its parent or its page.
  if (reason != EndReason::window_destroyed && IsWindow(parent_)) {
    subclass_functions()->remove(parent_, parent_subclass, kParentSubclassId);
  }
  if (host_window_) {
    subclass_functions()->remove(host_window_.get(), host_subclass, kHostSubclassId);
    if (reason == EndReason::window_destroyed) {
      host_window_.release();  // the system destroys it with its parent
    } else {
      host_window_.reset();
    }
  }
  if (services_.on_webview_gone) services_.on_webview_gone();
}

Result<Unit> WebViewHost::create(bool& quit) {
  const WindowEntry& entry = entry_;
  ++generation_;
  first_navigation_completed_ = false;
  Result<DataFolderChoice> folder = data_folder(entry, manifest_);
  if (!folder) return folder.error();
  if (folder->source == DataFolderChoice::Source::fallback) notify_data_folder_fallback(*folder);
  const std::optional<std::wstring> user_data = folder->folder;
  const std::wstring key = user_data.value_or(L"");
  auto& shared = environments();
  if (auto found = shared.find(key); found != shared.end()) {
    environment_ = found->second;
  } else {
    ComPtr<ICoreWebView2EnvironmentOptions> options =
        make_environment_options({widen(browser_arguments(entry)), user_ui_language()});
    creation_step_ = CreationStep::environment;
    auto environment = create_and_wait<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                       ICoreWebView2Environment>(
        [&](auto* handler) {
          return loader_.create_environment_with_options(
              nullptr, user_data ? user_data->c_str() : nullptr, options.Get(), handler);
        },
        [this] { return state_ == HostState::ended; }, &quit);
    if (!environment) {
      note_creation_failure(environment.error(), key);
      return environment.error();
    }
    environment_ = *environment;
    shared.emplace(key, environment_);
  }
  if (auto watched = watch_environment(); !watched) return watched;
  auto router = WebResourceRouter::create(environment_, services_.bridge, services_.post_to_main);
  if (!router) return router.error();
  router_ = std::move(router).value();

  creation_step_ = CreationStep::controller;
  if (auto made = create_controller(entry, quit); !made) return made.error();
  creation_step_.reset();

  RECT bounds{};
  GetClientRect(parent_, &bounds);
  if (const HRESULT hr = controller_->put_Bounds(bounds); FAILED(hr)) {
    return webview2_error(hr, "put_Bounds");
  }

  // The background, when the entry asks for one and the runtime did not take it with the
  // controller options.
  if (const auto background = default_background(entry); background && !background_in_options_) {
    ComPtr<ICoreWebView2Controller2> controller2;
    if (SUCCEEDED(controller_.As(&controller2))) {
      if (const HRESULT hr = controller2->put_DefaultBackgroundColor(*background); FAILED(hr)) {
        return webview2_error(hr, "put_DefaultBackgroundColor");
      }
    }
  }

  // The colour scheme pages see, now and at every theme change of the window.
  if (const std::optional<Theme> theme = window_theme(parent_)) set_color_scheme(*theme);
  theme_listener_ = add_theme_listener(parent_, [this](Theme theme) { set_color_scheme(theme); });

  if (auto applied = apply_settings(entry); !applied) return applied.error();
  if (auto added = add_handlers(entry); !added) return added.error();

  // The page scripts, message shim first, each added in order before the first navigation so
  // that every document has them before its own scripts.
  if (services_.bridge) {
    if (auto routed = router_->attach(webview_, entry.use_https_scheme, events_); !routed) {
      return routed.error();
    }
    for (const std::string& script : services_.bridge->page_scripts()) {
      if (const HRESULT hr =
              webview_->AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), nullptr);
          FAILED(hr)) {
        return webview2_error(hr, "AddScriptToExecuteOnDocumentCreated");
      }
    }
  }

  if (const std::optional<std::string> address = start_address(entry)) {
    if (const HRESULT hr = webview_->Navigate(widen(*address).c_str()); FAILED(hr)) {
      return webview2_error(hr, "Navigate");
    }
  }
  return Unit{};
}

Result<Unit> WebViewHost::create_controller(const WindowEntry& entry, bool& quit) {
  const std::optional<COREWEBVIEW2_COLOR> background = default_background(entry);
  // A completion that comes after the wait gave up finds the host gone, or ended.
  auto watched = [host = guard_.weak()](ICoreWebView2Controller* controller) {
    if (WebViewHost* self = host.get()) self->watch_webview(controller);
  };
  ComPtr<ICoreWebView2Environment10> environment10;
  ComPtr<ICoreWebView2ControllerOptions> options;
  if (SUCCEEDED(environment_.As(&environment10)) &&
      SUCCEEDED(environment10->CreateCoreWebView2ControllerOptions(&options)) && options) {
    if (const HRESULT hr = options->put_IsInPrivateModeEnabled(entry.incognito ? TRUE : FALSE);
        FAILED(hr)) {
      return webview2_error(hr, "put_IsInPrivateModeEnabled");
    }
    ComPtr<ICoreWebView2ControllerOptions3> options3;
    if (background && SUCCEEDED(options.As(&options3))) {
      if (const HRESULT hr = options3->put_DefaultBackgroundColor(*background); FAILED(hr)) {
        return webview2_error(hr, "put_DefaultBackgroundColor");
      }
      background_in_options_ = true;
    }
    auto controller = create_and_wait<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                      ICoreWebView2Controller>(
        [&](auto* handler) {
          return environment10->CreateCoreWebView2ControllerWithOptions(host_window_.get(),
                                                                        options.Get(), handler);
        },
        [this] { return state_ == HostState::ended; }, &quit, watched);
    if (!controller) return controller.error();
    controller_ = *controller;
  } else {
    auto controller = create_and_wait<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                      ICoreWebView2Controller>(
        [&](auto* handler) {
          return environment_->CreateCoreWebView2Controller(host_window_.get(), handler);
        },
        [this] { return state_ == HostState::ended; }, &quit, watched);
    if (!controller) return controller.error();
    controller_ = *controller;
  }
  if (const HRESULT hr = controller_->get_CoreWebView2(&webview_); FAILED(hr)) {
    return webview2_error(hr, "get_CoreWebView2");
  }
  if (watch_error_) return *watch_error_;
  if (!webview_) return webview2_error(E_POINTER, "get_CoreWebView2");
  return Unit{};
}

void WebViewHost::release_webview() {
  events_.remove_all();
  if (offline_) offline_->follow(nullptr);
  if (frames_) frames_->stop();
  if (theme_listener_ && IsWindow(parent_)) remove_theme_listener(parent_, *theme_listener_);
  theme_listener_.reset();
  // Requests still waiting are dropped unanswered with the web view.
  if (router_) router_->stop();
  if (controller_) controller_->Close();
  controller_.Reset();
}

void WebViewHost::drop_webview() {
  if (services_.bridge) services_.bridge->release_held_requests();
  release_webview();
  router_.reset();
  frames_.reset();
  webview_.Reset();
  forget_environment();
}

void WebViewHost::forget_environment() {
  // By pointer: mingw-w64's ComPtr has no ==, so comparing two would compare their truth values.
  std::erase_if(environments(),
                [&](const auto& entry) { return entry.second.Get() == environment_.Get(); });
  environment_.Reset();
}

void WebViewHost::fit_to_parent() {
  RECT client{};
  if (!GetClientRect(parent_, &client)) return;
  if (host_window_) {
    SetWindowPos(host_window_.get(), nullptr, 0, 0, client.right - client.left,
                 client.bottom - client.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
  if (has_webview()) controller_->put_Bounds(client);
}

LRESULT CALLBACK WebViewHost::parent_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                              UINT_PTR id, DWORD_PTR self) {
  auto* host = reinterpret_cast<WebViewHost*>(self);
  switch (msg) {
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) host->fit_to_parent();
      break;
    case WM_MOVE:
    case WM_MOVING:
      if (host->has_webview()) host->controller_->NotifyParentWindowPositionChanged();
      break;
    case WM_SETFOCUS:
      if (host->has_webview()) {
        host->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      }
      break;
    case WM_DESTROY:
      // Whatever waits on the stack meanwhile (a creation, a recovery dialog) finds the host ended
      // when its wait returns.
      subclass_functions()->remove(hwnd, parent_subclass, id);
      host->end(EndReason::window_destroyed);
      break;
    default:
      break;
  }
  return subclass_functions()->call_next(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK WebViewHost::host_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                            UINT_PTR id, DWORD_PTR self) {
  if (msg == WM_TIMER && wparam == kWatchdogTimer) {
    reinterpret_cast<WebViewHost*>(self)->on_watchdog();
    return 0;
  }
  if (msg == WM_DESTROY) {
    // The host window going first (a page's window.close()) ends the web view; the application
    // window stays.
    subclass_functions()->remove(hwnd, host_subclass, id);
    auto* host = reinterpret_cast<WebViewHost*>(self);
    host->host_window_.release();  // going already
    host->end(EndReason::page_closed);
  }
  return subclass_functions()->call_next(hwnd, msg, wparam, lparam);
}

}  // namespace duvrel::shell::webview2
