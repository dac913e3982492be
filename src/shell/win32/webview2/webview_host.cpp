#include "shell/win32/webview2/webview_host.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <memory>
#include <variant>

#include "assets/local_scheme.h"
#include "shell/win32/webview2/errors.h"
#include "shell/win32/webview2/message_pump.h"
#include "shell/win32/webview2/wide_text.h"

namespace duvrel::shell::webview2 {
namespace {

constexpr wchar_t kHostWindowClass[] = L"DuvrelWebviewHost";
constexpr UINT_PTR kParentSubclassId = 0x64757672;  // "duvr"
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

Result<WebviewHost*> WebviewHost::attach(HWND parent, const WindowEntry& entry,
                                         const manifest::Manifest& app_manifest,
                                         const Loader& loader) {
  // WebView2 requires a single-threaded apartment; the thread keeps it for the process's life.
  if (const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); FAILED(hr)) {
    return webview2_error(hr);
  }
  Result<HWND> host_window = create_host_window(parent);
  if (!host_window) return host_window.error();

  std::unique_ptr<WebviewHost> host(new WebviewHost(parent, *host_window));
  if (auto created = host->create(entry, app_manifest, loader); !created) {
    if (host->controller_) host->controller_->Close();
    DestroyWindow(host->host_window_);
    return created.error();
  }
  if (!SetWindowSubclass(parent, parent_subclass, kParentSubclassId,
                         reinterpret_cast<DWORD_PTR>(host.get()))) {
    host->controller_->Close();
    DestroyWindow(host->host_window_);
    return windows_error(GetLastError());
  }
  // Shown only now, when everything is in place.
  host->controller_->put_IsVisible(kWebviewVisible ? TRUE : FALSE);
  if (entry.focus) host->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  return host.release();
}

Result<Unit> WebviewHost::create(const WindowEntry& entry, const manifest::Manifest& app_manifest,
                                 const Loader& loader) {
  const std::optional<std::wstring> user_data = data_folder(entry, app_manifest);
  auto environment =
      create_and_wait<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                      ICoreWebView2Environment>([&](auto* handler) {
        return loader.create_environment_with_options(
            nullptr, user_data ? user_data->c_str() : nullptr, nullptr, handler);
      });
  if (!environment) return environment.error();
  environment_ = *environment;

  auto controller =
      create_and_wait<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                      ICoreWebView2Controller>([&](auto* handler) {
        return environment_->CreateCoreWebView2Controller(host_window_, handler);
      });
  if (!controller) return controller.error();
  controller_ = *controller;

  if (const HRESULT hr = controller_->get_CoreWebView2(&webview_); FAILED(hr)) {
    return webview2_error(hr);
  }
  if (!webview_) return webview2_error(E_POINTER);

  RECT bounds{};
  GetClientRect(parent_, &bounds);
  if (const HRESULT hr = controller_->put_Bounds(bounds); FAILED(hr)) return webview2_error(hr);

  if (const std::optional<std::string> address = start_address(entry)) {
    if (const HRESULT hr = webview_->Navigate(to_wide(*address).c_str()); FAILED(hr)) {
      return webview2_error(hr);
    }
  }
  return Unit{};
}

void WebviewHost::fit_to_parent() {
  RECT client{};
  if (!GetClientRect(parent_, &client)) return;
  SetWindowPos(host_window_, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  controller_->put_Bounds(client);
}

LRESULT CALLBACK WebviewHost::parent_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam,
                                              UINT_PTR id, DWORD_PTR self) {
  auto* host = reinterpret_cast<WebviewHost*>(self);
  switch (msg) {
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) host->fit_to_parent();
      break;
    case WM_MOVE:
    case WM_MOVING:
      host->controller_->NotifyParentWindowPositionChanged();
      break;
    case WM_SETFOCUS:
      host->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      break;
    case WM_DESTROY:
      RemoveWindowSubclass(hwnd, parent_subclass, id);
      host->controller_->Close();
      delete host;
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wparam, lparam);
}

}  // namespace duvrel::shell::webview2
