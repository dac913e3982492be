// What the web view is set up with before its first navigation: the colour scheme, the settings
// and the event handlers that connect it to the shell and the bridge.
#include <objbase.h>

#include <functional>
#include <vector>

#include "shell/win32/text.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/engine_request.h"
#include "shell/win32/webview2/errors.h"
#include "shell/win32/webview2/webview_host.h"

namespace duvrel::shell::webview2 {
namespace {

COREWEBVIEW2_PREFERRED_COLOR_SCHEME color_scheme_of(Theme theme) {
  return theme == Theme::dark ? COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK
                              : COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT;
}

}  // namespace

void WebViewHost::set_color_scheme(Theme theme) {
  if (!webview_) return;
  ComPtr<ICoreWebView2_13> webview13;
  ComPtr<ICoreWebView2Profile> profile;
  // A runtime without profiles keeps its own choice.
  if (FAILED(webview_.As(&webview13)) || FAILED(webview13->get_Profile(&profile)) || !profile) {
    return;
  }
  profile->put_PreferredColorScheme(color_scheme_of(theme));
}

Result<Unit> WebViewHost::apply_settings(const WindowEntry& entry) {
  ComPtr<ICoreWebView2Settings> settings;
  if (const HRESULT hr = webview_->get_Settings(&settings); FAILED(hr)) {
    return webview2_error(hr, "get_Settings");
  }
  if (!settings) return webview2_error(E_POINTER, "get_Settings");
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
        return apply(
            [&] { return settings->put_IsZoomControlEnabled(entry.zoom_hotkeys_enabled); });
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
            [&](auto* s) { return s->put_UserAgent(widen(*entry.user_agent).c_str()); });
      },
  };
  for (const auto& step : steps) {
    if (auto done = step(); !done) return done.error();
  }
  return Unit{};
}

Result<Unit> WebViewHost::add_handlers(const WindowEntry& entry) {
  if (entry.drag_drop_enabled) {
    // The page gets no files dropped by WebView2 itself.
    ComPtr<ICoreWebView2Controller4> controller4;
    if (SUCCEEDED(controller_.As(&controller4))) {
      if (const HRESULT hr = controller4->put_AllowExternalDrop(FALSE); FAILED(hr)) {
        return webview2_error(hr, "put_AllowExternalDrop");
      }
    }
  }

  // A page's window.close() closes Duvrel, as the user closing its window does: WebView2 asks
  // the app to close the web view and its window where that makes sense, and for a program of
  // one window it does. The window's closing ends the web view with it.
  auto close_handler = make_handler<ICoreWebView2WindowCloseRequestedEventHandler>(
      [this](ICoreWebView2*, IUnknown*) {
        if (HWND top = GetAncestor(parent_, GA_ROOT)) PostMessageW(top, WM_CLOSE, 0, 0);
        return S_OK;
      });
  if (auto r = events_.add_event(webview_, &ICoreWebView2::add_WindowCloseRequested,
                                 &ICoreWebView2::remove_WindowCloseRequested, close_handler,
                                 "add_WindowCloseRequested");
      !r) {
    return r;
  }

  // Title changes are taken and dropped: the window keeps its configured title.
  auto title_handler = make_handler<ICoreWebView2DocumentTitleChangedEventHandler>(
      [](ICoreWebView2*, IUnknown*) { return S_OK; });
  if (auto r = events_.add_event(webview_, &ICoreWebView2::add_DocumentTitleChanged,
                                 &ICoreWebView2::remove_DocumentTitleChanged, title_handler,
                                 "add_DocumentTitleChanged");
      !r) {
    return r;
  }

  // Page loads, started and finished, to the shell. A new top document also ends the requests
  // the bridge holds for the old one's documents.
  auto current_source = [this] {
    LPWSTR source = nullptr;
    return SUCCEEDED(webview_->get_Source(&source)) ? take_string(source) : std::string();
  };
  auto loading_handler = make_handler<ICoreWebView2ContentLoadingEventHandler>(
      [this, current_source](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
        if (services_.bridge) services_.bridge->release_held_requests();
        if (services_.page_load) services_.page_load(false, current_source());
        return S_OK;
      });
  if (auto r = events_.add_event(webview_, &ICoreWebView2::add_ContentLoading,
                                 &ICoreWebView2::remove_ContentLoading, loading_handler,
                                 "add_ContentLoading");
      !r) {
    return r;
  }
  if (offline_) offline_->follow(webview_);
  auto completed_handler = make_handler<ICoreWebView2NavigationCompletedEventHandler>(
      [this, current_source](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
        // A renderer lost before any navigation succeeded gets the start address again.
        BOOL success = FALSE;
        if (args != nullptr && SUCCEEDED(args->get_IsSuccess(&success)) && success) {
          first_navigation_completed_ = true;
        }
        if (services_.page_load) services_.page_load(true, current_source());
        // Last: it may navigate to the offline page.
        if (offline_) offline_->on_navigation_completed(args);
        return S_OK;
      });
  if (auto r = events_.add_event(webview_, &ICoreWebView2::add_NavigationCompleted,
                                 &ICoreWebView2::remove_NavigationCompleted, completed_handler,
                                 "add_NavigationCompleted");
      !r) {
    return r;
  }

  // The shell may refuse a navigation; one that proceeds is the offline page's to know of.
  auto starting_handler = make_handler<ICoreWebView2NavigationStartingEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        if (args == nullptr) return S_OK;
        if (services_.may_navigate) {
          LPWSTR uri = nullptr;
          if (SUCCEEDED(args->get_Uri(&uri)) && !services_.may_navigate(take_string(uri))) {
            args->put_Cancel(TRUE);
            return S_OK;
          }
        }
        if (offline_) offline_->on_navigation_starting(args);
        return S_OK;
      });
  if (auto r = events_.add_event(webview_, &ICoreWebView2::add_NavigationStarting,
                                 &ICoreWebView2::remove_NavigationStarting, starting_handler,
                                 "add_NavigationStarting");
      !r) {
    return r;
  }

  // No new windows; the request is handled with nothing opened.
  auto new_window_handler = make_handler<ICoreWebView2NewWindowRequestedEventHandler>(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        if (args != nullptr) args->put_Handled(TRUE);
        return S_OK;
      });
  if (auto r = events_.add_event(webview_, &ICoreWebView2::add_NewWindowRequested,
                                 &ICoreWebView2::remove_NewWindowRequested, new_window_handler,
                                 "add_NewWindowRequested");
      !r) {
    return r;
  }

  // Downloads go to the path WebView2 proposes, without its dialog.
  ComPtr<ICoreWebView2_4> webview4;
  if (SUCCEEDED(webview_.As(&webview4))) {
    auto download_handler = make_handler<ICoreWebView2DownloadStartingEventHandler>(
        [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
          if (args == nullptr) return S_OK;
          LPWSTR path = nullptr;
          const HRESULT hr = args->get_ResultFilePath(&path);
          const unique_cotaskmem<wchar_t> owner(path);
          if (FAILED(hr) || path == nullptr) {
            args->put_Cancel(TRUE);
            return S_OK;
          }
          args->put_ResultFilePath(path);
          args->put_Handled(TRUE);
          return S_OK;
        });
    if (auto r = events_.add_event(webview4, &ICoreWebView2_4::add_DownloadStarting,
                                   &ICoreWebView2_4::remove_DownloadStarting, download_handler,
                                   "add_DownloadStarting");
        !r) {
      return r;
    }
  }

  // (Failed engine processes were watched from the controller's completion on: watch_webview.)

  if (!services_.bridge) return Unit{};

  // Posted messages to the bridge; the reply runs in the document that posted. The top
  // document's come through the web view, each iframe's through its frame.
  auto message_handler = make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        if (!services_.bridge || !webview_) return S_OK;
        if (auto script = bridge_reply(*services_.bridge, args)) {
          webview_->ExecuteScript(widen(*script).c_str(), nullptr);
        }
        return S_OK;
      });
  if (auto r = events_.add_event(webview_, &ICoreWebView2::add_WebMessageReceived,
                                 &ICoreWebView2::remove_WebMessageReceived, message_handler,
                                 "add_WebMessageReceived");
      !r) {
    return r;
  }
  frames_ = std::make_unique<FrameMessages>(services_.bridge);
  return frames_->watch(webview_);
}

}  // namespace duvrel::shell::webview2
