#include "shell/win32/webview2/webview_host.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <map>
#include <memory>
#include <utility>
#include <variant>

#include "assets/local_scheme.h"
#include "bridge/page_names.h"
#include "shell/browser_arguments.h"
#include "shell/win32/webview2/engine_request.h"
#include "shell/win32/webview2/environment_options.h"
#include "shell/win32/window_events.h"
#include "shell/win32/webview2/errors.h"
#include "shell/win32/webview2/message_pump.h"
#include "shell/win32/webview2/wide_text.h"

namespace duvrel::shell::webview2 {
namespace {

constexpr wchar_t kHostWindowClass[] = L"DuvrelWebviewHost";
constexpr UINT_PTR kParentSubclassId = 0x64757672;  // "duvr"
constexpr UINT_PTR kHostSubclassId = 0x64757677;    // "duvw"
// The application's schemes, reached as http://<name>.localhost: the bridge endpoint and the
// local origin.
constexpr std::string_view kCustomSchemes[] = {bridge::kEndpointScheme, assets::kLocalScheme};
constexpr std::string_view kBlankAddress = "about:blank";
// Web views are always shown: the host window is created visible and the controller made visible.
constexpr bool kWebviewVisible = true;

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
  const DWORD style = WS_CHILD | WS_CLIPCHILDREN | (kWebviewVisible ? WS_VISIBLE : 0);
  HWND hwnd = CreateWindowExW(0, kHostWindowClass, L"", style, 0, 0, client.right - client.left,
                              client.bottom - client.top, parent, nullptr, instance, nullptr);
  if (hwnd == nullptr) return windows_error(GetLastError());
  return hwnd;
}

// The entry's data folder, else the application's folder under the user's local application
// data; none when that cannot be found (WebView2 then picks its default).
std::optional<std::wstring> data_folder(const WindowEntry& entry,
                                        const manifest::Manifest& app_manifest) {
  if (entry.data_directory) return to_wide(*entry.data_directory);
  PWSTR local = nullptr;
  std::optional<std::wstring> folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)) && local) {
    folder = std::wstring(local) + L"\\" + to_wide(app_manifest.identifier);
  }
  if (local != nullptr) CoTaskMemFree(local);
  return folder;
}

// One asynchronous creation step: start it with a completion handler, wait (dispatching
// messages) for the handler, and take what it delivers. The state is shared with the handler,
// which may still run after a failed wait.
template <class HandlerInterface, class Created, class Start>
Result<ComPtr<Created>> create_and_wait(Start start) {
  struct State {
    bool done = false;
    HRESULT error = S_OK;
    ComPtr<Created> created;
  };
  auto state = std::make_shared<State>();
  ComPtr<HandlerInterface> handler =
      make_handler<HandlerInterface>([state](HRESULT error, Created* created) {
        state->done = true;
        state->error = error;
        state->created = created;
        return S_OK;
      });
  if (const HRESULT hr = start(handler.Get()); FAILED(hr)) return webview2_error(hr);
  if (auto waited = pump_messages_until([&state] { return state->done; }); !waited) {
    return waited.error();
  }
  if (FAILED(state->error)) return webview2_error(state->error);
  if (!state->created) return webview2_error(E_POINTER);
  return state->created;
}

// One environment per data folder (empty: none), shared by the web views that use it. Main
// thread only.
std::map<std::wstring, ComPtr<ICoreWebView2Environment>>& environments() {
  static std::map<std::wstring, ComPtr<ICoreWebView2Environment>> shared;
  return shared;
}

COREWEBVIEW2_PREFERRED_COLOR_SCHEME color_scheme_of(Theme theme) {
  return theme == Theme::dark ? COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK
                              : COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT;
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
    address = std::string(assets::local_origin_address(entry.use_https_scheme)) + "/" +
              std::string(path);
  }
  if (address == kBlankAddress) return std::nullopt;
  return address;
}

WebviewHost::WebviewHost(HWND parent, HWND host_window, HostServices services)
    : parent_(parent),
      host_window_(host_window),
      services_(std::move(services)),
      self_(std::make_shared<WebviewHost*>(this)) {}

WebviewHost::~WebviewHost() {
  end_webview();
  *self_ = nullptr;
}

Result<WebviewHost*> WebviewHost::attach(HWND parent, const WindowEntry& entry,
                                         const manifest::Manifest& app_manifest,
                                         const Loader& loader, HostServices services) {
  // WebView2 requires a single-threaded apartment; the thread keeps it for the process's life.
  if (const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(hr)) {
    return webview2_error(hr);
  }
  Result<HWND> host_window = create_host_window(parent);
  if (!host_window) return host_window.error();

  std::unique_ptr<WebviewHost> host(new WebviewHost(parent, *host_window, std::move(services)));
  if (!SetWindowSubclass(host->host_window_, host_subclass, kHostSubclassId,
                         reinterpret_cast<DWORD_PTR>(host.get()))) {
    const DWORD error = GetLastError();
    DestroyWindow(host->host_window_);
    return windows_error(error);
  }
  if (auto created = host->create(entry, app_manifest, loader); !created) {
    host->end_webview();
    DestroyWindow(host->host_window_);
    return created.error();
  }
  // Step 17: the application window's messages that concern the web view.
  if (!SetWindowSubclass(parent, parent_subclass, kParentSubclassId,
                         reinterpret_cast<DWORD_PTR>(host.get()))) {
    const DWORD error = GetLastError();
    host->end_webview();
    DestroyWindow(host->host_window_);
    return windows_error(error);
  }
  // Step 18: shown only now, when everything is in place.
  if (const HRESULT hr = host->controller_->put_IsVisible(kWebviewVisible ? TRUE : FALSE);
      FAILED(hr)) {
    RemoveWindowSubclass(parent, parent_subclass, kParentSubclassId);
    host->end_webview();
    DestroyWindow(host->host_window_);
    return webview2_error(hr);
  }
  if (entry.focus) host->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  return host.release();
}

Result<Unit> WebviewHost::create(const WindowEntry& entry, const manifest::Manifest& app_manifest,
                                 const Loader& loader) {
  const std::optional<std::wstring> user_data = data_folder(entry, app_manifest);
  const std::wstring key = user_data.value_or(L"");
  auto& shared = environments();
  if (auto found = shared.find(key); found != shared.end()) {
    environment_ = found->second;
  } else {
    ComPtr<ICoreWebView2EnvironmentOptions> options = make_environment_options(
        {to_wide(browser_arguments(entry)), user_ui_language()});
    auto environment =
        create_and_wait<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                        ICoreWebView2Environment>([&](auto* handler) {
          return loader.create_environment_with_options(
              nullptr, user_data ? user_data->c_str() : nullptr, options.Get(), handler);
        });
    if (!environment) return environment.error();
    environment_ = *environment;
    shared.emplace(key, environment_);
  }

  if (auto made = create_controller(entry); !made) return made.error();

  RECT bounds{};
  GetClientRect(parent_, &bounds);
  if (const HRESULT hr = controller_->put_Bounds(bounds); FAILED(hr)) return webview2_error(hr);

  // Step 7: the background, when the entry asks for one and the runtime did not take it with
  // the controller options.
  if (const auto background = default_background(entry); background && !background_in_options_) {
    ComPtr<ICoreWebView2Controller2> controller2;
    if (SUCCEEDED(controller_.As(&controller2))) {
      if (const HRESULT hr = controller2->put_DefaultBackgroundColor(*background); FAILED(hr)) {
        return webview2_error(hr);
      }
    }
  }

  // Step 8: the colour scheme pages see, now and at every theme change of the window.
  if (const std::optional<Theme> theme = window_theme(parent_)) set_color_scheme(*theme);
  theme_listener_ = add_theme_listener(parent_, [this](Theme theme) { set_color_scheme(theme); });

  if (auto applied = apply_settings(entry); !applied) return applied.error();
  if (auto added = add_handlers(entry); !added) return added.error();

  // Step 12: the message shim first, then the rest of the page scripts (step 14), each added
  // in order before the first navigation.
  if (services_.bridge) {
    if (auto filtered = add_scheme_filters(entry); !filtered) return filtered.error();
    for (const std::string& script : services_.bridge->page_scripts()) {
      if (const HRESULT hr =
              webview_->AddScriptToExecuteOnDocumentCreated(to_wide(script).c_str(), nullptr);
          FAILED(hr)) {
        return webview2_error(hr);
      }
    }
  }

  if (const std::optional<std::string> address = start_address(entry)) {
    if (const HRESULT hr = webview_->Navigate(to_wide(*address).c_str()); FAILED(hr)) {
      return webview2_error(hr);
    }
  }
  return Unit{};
}

Result<Unit> WebviewHost::create_controller(const WindowEntry& entry) {
  const std::optional<COREWEBVIEW2_COLOR> background = default_background(entry);
  ComPtr<ICoreWebView2Environment10> environment10;
  ComPtr<ICoreWebView2ControllerOptions> options;
  if (SUCCEEDED(environment_.As(&environment10)) &&
      SUCCEEDED(environment10->CreateCoreWebView2ControllerOptions(&options)) && options) {
    if (const HRESULT hr = options->put_IsInPrivateModeEnabled(entry.incognito ? TRUE : FALSE);
        FAILED(hr)) {
      return webview2_error(hr);
    }
    ComPtr<ICoreWebView2ControllerOptions3> options3;
    if (background && SUCCEEDED(options.As(&options3))) {
      if (const HRESULT hr = options3->put_DefaultBackgroundColor(*background); FAILED(hr)) {
        return webview2_error(hr);
      }
      background_in_options_ = true;
    }
    auto controller = create_and_wait<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                      ICoreWebView2Controller>([&](auto* handler) {
      return environment10->CreateCoreWebView2ControllerWithOptions(host_window_, options.Get(),
                                                                    handler);
    });
    if (!controller) return controller.error();
    controller_ = *controller;
  } else {
    auto controller = create_and_wait<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                      ICoreWebView2Controller>([&](auto* handler) {
      return environment_->CreateCoreWebView2Controller(host_window_, handler);
    });
    if (!controller) return controller.error();
    controller_ = *controller;
  }
  if (const HRESULT hr = controller_->get_CoreWebView2(&webview_); FAILED(hr)) {
    return webview2_error(hr);
  }
  if (!webview_) return webview2_error(E_POINTER);
  return Unit{};
}

void WebviewHost::set_color_scheme(Theme theme) {
  if (!webview_) return;
  ComPtr<ICoreWebView2_13> webview13;
  ComPtr<ICoreWebView2Profile> profile;
  // A runtime without profiles keeps its own choice.
  if (FAILED(webview_.As(&webview13)) || FAILED(webview13->get_Profile(&profile)) || !profile) {
    return;
  }
  profile->put_PreferredColorScheme(color_scheme_of(theme));
}

Result<Unit> WebviewHost::apply_settings(const WindowEntry& entry) {
  ComPtr<ICoreWebView2Settings> settings;
  if (const HRESULT hr = webview_->get_Settings(&settings); FAILED(hr)) return webview2_error(hr);
  if (!settings) return webview2_error(E_POINTER);
  // Each later settings interface is optional: a runtime without it keeps its default.
  auto apply = [&](auto put) -> Result<Unit> {
    if (const HRESULT hr = put(); FAILED(hr)) return webview2_error(hr);
    return Unit{};
  };
  auto with = [&]<class Interface>(auto put) -> Result<Unit> {
    ComPtr<Interface> versioned;
    if (FAILED(settings.As(&versioned))) return Unit{};
    return apply([&] { return put(versioned.Get()); });
  };
  const std::vector<std::function<Result<Unit>()>> steps = {
      [&] { return apply([&] { return settings->put_IsStatusBarEnabled(FALSE); }); },
      [&] { return apply([&] { return settings->put_AreDefaultContextMenusEnabled(TRUE); }); },
      [&] {
        return apply([&] { return settings->put_IsZoomControlEnabled(entry.zoom_hotkeys_enabled); });
      },
      [&] { return apply([&] { return settings->put_AreDevToolsEnabled(FALSE); }); },
      [&] {
        return apply([&] { return settings->put_IsScriptEnabled(!entry.javascript_disabled); });
      },
      [&]() -> Result<Unit> {
        // Left at the runtime's default (on) unless the entry turns the keys off.
        if (entry.browser_accelerator_keys) return Unit{};
        return with.template operator()<ICoreWebView2Settings3>(
            [](auto* s) { return s->put_AreBrowserAcceleratorKeysEnabled(FALSE); });
      },
      [&] {
        return with.template operator()<ICoreWebView2Settings4>([&](auto* s) {
          return s->put_IsGeneralAutofillEnabled(entry.general_autofill_enabled ? TRUE : FALSE);
        });
      },
      [&] {
        return with.template operator()<ICoreWebView2Settings5>([&](auto* s) {
          return s->put_IsPinchZoomEnabled(entry.zoom_hotkeys_enabled ? TRUE : FALSE);
        });
      },
      [&] {
        return with.template operator()<ICoreWebView2Settings6>(
            [](auto* s) { return s->put_IsSwipeNavigationEnabled(FALSE); });
      },
      [&] {
        return with.template operator()<ICoreWebView2Settings9>(
            [](auto* s) { return s->put_IsNonClientRegionSupportEnabled(TRUE); });
      },
      [&]() -> Result<Unit> {
        if (!entry.user_agent) return Unit{};
        return with.template operator()<ICoreWebView2Settings2>(
            [&](auto* s) { return s->put_UserAgent(to_wide(*entry.user_agent).c_str()); });
      },
  };
  for (const auto& step : steps) {
    if (auto done = step(); !done) return done.error();
  }
  return Unit{};
}

Result<Unit> WebviewHost::add_handlers(const WindowEntry& entry) {
  // Adds one event handler and remembers how to take it off again.
  auto add = [this](auto add_fn, auto remove_fn) -> Result<Unit> {
    EventRegistrationToken token{};
    if (const HRESULT hr = add_fn(&token); FAILED(hr)) return webview2_error(hr);
    ComPtr<ICoreWebView2> webview = webview_;
    removals_.push_back([webview, remove_fn, token] { remove_fn(webview.Get(), token); });
    return Unit{};
  };

  if (entry.drag_drop_enabled) {
    // The page gets no files dropped by WebView2 itself.
    ComPtr<ICoreWebView2Controller4> controller4;
    if (SUCCEEDED(controller_.As(&controller4))) {
      if (const HRESULT hr = controller4->put_AllowExternalDrop(FALSE); FAILED(hr)) {
        return webview2_error(hr);
      }
    }
  }

  // 11.1: a page's window.close() ends the web view, not the application window.
  auto close_handler = make_handler<ICoreWebView2WindowCloseRequestedEventHandler>(
      [this](ICoreWebView2*, IUnknown*) {
        if (IsWindow(host_window_)) DestroyWindow(host_window_);
        return S_OK;
      });
  if (auto r = add([&](auto* t) { return webview_->add_WindowCloseRequested(close_handler.Get(), t); },
                   [](ICoreWebView2* w, EventRegistrationToken t) { w->remove_WindowCloseRequested(t); });
      !r) {
    return r.error();
  }

  // 11.2: the window keeps its configured title; the page's title is read and goes nowhere,
  // since the shell has no title handler.
  auto title_handler = make_handler<ICoreWebView2DocumentTitleChangedEventHandler>(
      [](ICoreWebView2*, IUnknown*) { return S_OK; });
  if (auto r = add([&](auto* t) { return webview_->add_DocumentTitleChanged(title_handler.Get(), t); },
                   [](ICoreWebView2* w, EventRegistrationToken t) { w->remove_DocumentTitleChanged(t); });
      !r) {
    return r.error();
  }

  // 11.3: page loads, started and finished, to the shell.
  auto current_source = [this] {
    LPWSTR source = nullptr;
    return SUCCEEDED(webview_->get_Source(&source)) ? take_string(source) : std::string();
  };
  auto loading_handler = make_handler<ICoreWebView2ContentLoadingEventHandler>(
      [this, current_source](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        if (services_.page_load) services_.page_load(false, current_source());
        return S_OK;
      });
  if (auto r = add([&](auto* t) { return webview_->add_ContentLoading(loading_handler.Get(), t); },
                   [](ICoreWebView2* w, EventRegistrationToken t) { w->remove_ContentLoading(t); });
      !r) {
    return r.error();
  }
  auto completed_handler = make_handler<ICoreWebView2NavigationCompletedEventHandler>(
      [this, current_source](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
        if (services_.page_load) services_.page_load(true, current_source());
        return S_OK;
      });
  if (auto r = add([&](auto* t) { return webview_->add_NavigationCompleted(completed_handler.Get(), t); },
                   [](ICoreWebView2* w, EventRegistrationToken t) { w->remove_NavigationCompleted(t); });
      !r) {
    return r.error();
  }

  // 11.4: the shell may refuse a navigation.
  auto starting_handler = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        if (!services_.may_navigate || args == nullptr) return S_OK;
        LPWSTR uri = nullptr;
        if (FAILED(args->get_Uri(&uri))) return S_OK;
        if (!services_.may_navigate(take_string(uri))) args->put_Cancel(TRUE);
        return S_OK;
      });
  if (auto r = add([&](auto* t) { return webview_->add_NavigationStarting(starting_handler.Get(), t); },
                   [](ICoreWebView2* w, EventRegistrationToken t) { w->remove_NavigationStarting(t); });
      !r) {
    return r.error();
  }

  // 11.5: no new windows; the request is handled with nothing opened.
  auto new_window_handler = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        if (args != nullptr) args->put_Handled(TRUE);
        return S_OK;
      });
  if (auto r = add([&](auto* t) { return webview_->add_NewWindowRequested(new_window_handler.Get(), t); },
                   [](ICoreWebView2* w, EventRegistrationToken t) { w->remove_NewWindowRequested(t); });
      !r) {
    return r.error();
  }

  // 11.7: downloads go to the path WebView2 proposes, without its dialog.
  ComPtr<ICoreWebView2_4> webview4;
  if (SUCCEEDED(webview_.As(&webview4))) {
    auto download_handler = make_handler<ICoreWebView2DownloadStartingEventHandler>(
        [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
          if (args == nullptr) return S_OK;
          LPWSTR path = nullptr;
          if (FAILED(args->get_ResultFilePath(&path)) || path == nullptr) {
            args->put_Cancel(TRUE);
            return S_OK;
          }
          args->put_ResultFilePath(path);
          CoTaskMemFree(path);
          args->put_Handled(TRUE);
          return S_OK;
        });
    EventRegistrationToken token{};
    if (const HRESULT hr = webview4->add_DownloadStarting(download_handler.Get(), &token);
        FAILED(hr)) {
      return webview2_error(hr);
    }
    removals_.push_back([webview4, token] { webview4->remove_DownloadStarting(token); });
  }

  if (!services_.bridge) return Unit{};

  // Step 12: posted messages to the bridge; its reply runs in the web view.
  auto message_handler = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        if (args == nullptr || !services_.bridge) return S_OK;
        LPWSTR text = nullptr;
        // Only text messages are bridge messages; anything else is ignored.
        if (FAILED(args->TryGetWebMessageAsString(&text)) || text == nullptr) return S_OK;
        const std::string message = take_string(text);
        LPWSTR source = nullptr;
        const std::string document_url = SUCCEEDED(args->get_Source(&source)) ? take_string(source) : "";
        if (auto script = services_.bridge->handle_message(message, document_url); script && webview_) {
          webview_->ExecuteScript(to_wide(*script).c_str(), nullptr);
        }
        return S_OK;
      });
  if (auto r = add([&](auto* t) { return webview_->add_WebMessageReceived(message_handler.Get(), t); },
                   [](ICoreWebView2* w, EventRegistrationToken t) { w->remove_WebMessageReceived(t); });
      !r) {
    return r.error();
  }
  return Unit{};
}

Result<Unit> WebviewHost::add_scheme_filters(const WindowEntry& entry) {
  const std::string prefix = entry.use_https_scheme ? "https://" : "http://";
  ComPtr<ICoreWebView2_22> webview22;
  const bool with_source_kinds = SUCCEEDED(webview_.As(&webview22));
  for (std::string_view scheme : kCustomSchemes) {
    const std::wstring filter = to_wide(prefix + std::string(scheme) + ".*");
    const HRESULT hr =
        with_source_kinds
            ? webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                  filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)
            : webview_->AddWebResourceRequestedFilter(filter.c_str(),
                                                      COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    if (FAILED(hr)) return webview2_error(hr);
  }
  auto handler = make_handler<ICoreWebView2WebResourceRequestedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        return on_web_resource_requested(args);
      });
  EventRegistrationToken token{};
  if (const HRESULT hr = webview_->add_WebResourceRequested(handler.Get(), &token); FAILED(hr)) {
    return webview2_error(hr);
  }
  ComPtr<ICoreWebView2> webview = webview_;
  removals_.push_back([webview, token] { webview->remove_WebResourceRequested(token); });
  return Unit{};
}

HRESULT WebviewHost::on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  if (args == nullptr || !services_.bridge || ended_) return S_OK;
  ComPtr<ICoreWebView2WebResourceRequest> source;
  if (FAILED(args->get_Request(&source)) || !source) return S_OK;
  const std::uint64_t id = next_request_++;
  pending_[id] = PendingRequest{ComPtr<ICoreWebView2WebResourceRequestedEventArgs>(args), nullptr};

  // The answer may come now (the endpoint) or later from a worker thread (the local origin);
  // later ones travel back to this thread and find the host only while it exists.
  std::weak_ptr<WebviewHost*> weak = self_;
  auto post = services_.post_to_main;
  const DWORD ui_thread = GetCurrentThreadId();
  net::Responder responder = [weak, post, id, ui_thread](net::Response response) {
    if (GetCurrentThreadId() == ui_thread) {
      if (auto alive = weak.lock(); alive && *alive) {
        WebviewHost* host = *alive;
        if (host->handling_ == id) {
          host->immediate_ = std::move(response);
          return;
        }
        host->answer(id, std::move(response));
      }
      return;
    }
    if (!post) return;
    post([weak, id, response = std::move(response)]() mutable {
      if (auto alive = weak.lock(); alive && *alive) (*alive)->answer(id, std::move(response));
    });
  };

  handling_ = id;
  immediate_.reset();
  const RequestHandling handling = services_.bridge->handle_request(read_request(source.Get()),
                                                                    std::move(responder));
  handling_.reset();
  if (immediate_) {
    net::Response response = std::move(*immediate_);
    immediate_.reset();
    answer(id, std::move(response));
    return S_OK;
  }
  // Answered later, or never (no_answer): either way the request waits on its deferral; one
  // that is never answered is dropped with the web view and never reaches the network.
  (void)handling;
  ComPtr<ICoreWebView2Deferral> deferral;
  if (FAILED(args->GetDeferral(&deferral)) || !deferral) {
    pending_.erase(id);
    return S_OK;
  }
  if (auto found = pending_.find(id); found != pending_.end()) found->second.deferral = deferral;
  return S_OK;
}

void WebviewHost::answer(std::uint64_t id, net::Response response) {
  auto found = pending_.find(id);
  if (found == pending_.end()) return;  // answered already, or the web view has ended
  PendingRequest request = std::move(found->second);
  pending_.erase(found);
  if (ended_ || !environment_) return;
  ComPtr<IStream> stream = adopt(SHCreateMemStream(
      response.body.empty() ? nullptr : response.body.data(), static_cast<UINT>(response.body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> engine_response;
  if (SUCCEEDED(environment_->CreateWebResourceResponse(
          stream.Get(), response.status, reason_phrase(response.status).c_str(),
          header_text(response.headers).c_str(), &engine_response)) &&
      engine_response) {
    request.args->put_Response(engine_response.Get());
  }
  if (request.deferral) request.deferral->Complete();
}

void WebviewHost::end_webview() {
  if (ended_) return;
  ended_ = true;
  for (auto& remove : removals_) remove();
  removals_.clear();
  if (theme_listener_ && IsWindow(parent_)) remove_theme_listener(parent_, *theme_listener_);
  theme_listener_.reset();
  // Requests still waiting are dropped unanswered with the web view.
  pending_.clear();
  if (controller_) controller_->Close();
  if (services_.on_webview_gone) services_.on_webview_gone();
}

void WebviewHost::fit_to_parent() {
  RECT client{};
  if (!GetClientRect(parent_, &client)) return;
  if (IsWindow(host_window_)) {
    SetWindowPos(host_window_, nullptr, 0, 0, client.right - client.left,
                 client.bottom - client.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
  if (!ended_ && controller_) controller_->put_Bounds(client);
}

LRESULT CALLBACK WebviewHost::parent_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                              UINT_PTR id, DWORD_PTR self) {
  auto* host = reinterpret_cast<WebviewHost*>(self);
  const bool live = !host->ended_ && host->controller_;
  switch (msg) {
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) host->fit_to_parent();
      break;
    case WM_MOVE:
    case WM_MOVING:
      if (live) host->controller_->NotifyParentWindowPositionChanged();
      break;
    case WM_SETFOCUS:
      if (live) host->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      break;
    case WM_DESTROY:
      RemoveWindowSubclass(hwnd, parent_subclass, id);
      if (IsWindow(host->host_window_)) {
        RemoveWindowSubclass(host->host_window_, host_subclass, kHostSubclassId);
      }
      delete host;
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK WebviewHost::host_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                            UINT_PTR id, DWORD_PTR self) {
  if (msg == WM_DESTROY) {
    // The host window going first (a page's window.close()) ends the web view; the host object
    // stays with the application window until that goes.
    RemoveWindowSubclass(hwnd, host_subclass, id);
    reinterpret_cast<WebviewHost*>(self)->end_webview();
  }
  return DefSubclassProc(hwnd, msg, wparam, lparam);
}

}  // namespace duvrel::shell::webview2
