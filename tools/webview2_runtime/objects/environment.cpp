// The loader exports and the environment.
#include <objbase.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "controller.h"
#include "engine.h"
#include "process_failure.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::standin {
namespace {

// Everything an options object tells through the options interfaces it answers to, read the way
// the runtime reads it (the strings it hands over freed by their owners).
Json describe_options(ICoreWebView2EnvironmentOptions* options) {
  if (options == nullptr) return nullptr;
  QuietRecord quiet;
  Json out = Json::object();
  auto text = [&](const char* key, auto getter) {
    shell::unique_cotaskmem<wchar_t> value;
    const HRESULT hr = getter(value.put());
    out[key] = SUCCEEDED(hr) ? json_string_or_null(value.get()) : Json("error");
  };
  auto flag = [&](const char* key, auto getter) {
    BOOL value = FALSE;
    out[key] = SUCCEEDED(getter(&value)) ? Json(value != FALSE) : Json("error");
  };
  text("AdditionalBrowserArguments",
       [&](LPWSTR* v) { return options->get_AdditionalBrowserArguments(v); });
  text("Language", [&](LPWSTR* v) { return options->get_Language(v); });
  text("TargetCompatibleBrowserVersion",
       [&](LPWSTR* v) { return options->get_TargetCompatibleBrowserVersion(v); });
  flag("AllowSingleSignOnUsingOSPrimaryAccount",
       [&](BOOL* v) { return options->get_AllowSingleSignOnUsingOSPrimaryAccount(v); });
  Json answers = Json::array();
  if (ComPtr<ICoreWebView2EnvironmentOptions2> o;
      SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&o)))) {
    answers.push_back(2);
    flag("ExclusiveUserDataFolderAccess",
         [&](BOOL* v) { return o->get_ExclusiveUserDataFolderAccess(v); });
  }
  if (ComPtr<ICoreWebView2EnvironmentOptions3> o;
      SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&o)))) {
    answers.push_back(3);
    flag("IsCustomCrashReportingEnabled",
         [&](BOOL* v) { return o->get_IsCustomCrashReportingEnabled(v); });
  }
  if (ComPtr<ICoreWebView2EnvironmentOptions4> o;
      SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&o)))) {
    answers.push_back(4);
    UINT32 count = 0;
    shell::unique_cotaskmem<ICoreWebView2CustomSchemeRegistration*> registrations;
    Json schemes = Json::array();
    if (SUCCEEDED(o->GetCustomSchemeRegistrations(&count, registrations.put()))) {
      for (UINT32 i = 0; i < count && registrations; ++i) {
        ICoreWebView2CustomSchemeRegistration* r = registrations.get()[i];
        if (r == nullptr) continue;
        shell::unique_cotaskmem<wchar_t> name;
        r->get_SchemeName(name.put());
        schemes.push_back({{"name", json_string_or_null(name.get())}});
        r->Release();
      }
    }
    out["CustomSchemeRegistrations"] = std::move(schemes);
  }
  if (ComPtr<ICoreWebView2EnvironmentOptions5> o;
      SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&o)))) {
    answers.push_back(5);
    flag("EnableTrackingPrevention", [&](BOOL* v) { return o->get_EnableTrackingPrevention(v); });
  }
  if (ComPtr<ICoreWebView2EnvironmentOptions6> o;
      SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&o)))) {
    answers.push_back(6);
    flag("AreBrowserExtensionsEnabled",
         [&](BOOL* v) { return o->get_AreBrowserExtensionsEnabled(v); });
  }
  if (ComPtr<ICoreWebView2EnvironmentOptions7> o;
      SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&o)))) {
    answers.push_back(7);
    COREWEBVIEW2_CHANNEL_SEARCH_KIND kind{};
    out["ChannelSearchKind"] =
        SUCCEEDED(o->get_ChannelSearchKind(&kind)) ? Json(kind) : Json("error");
    COREWEBVIEW2_RELEASE_CHANNELS channels{};
    out["ReleaseChannels"] =
        SUCCEEDED(o->get_ReleaseChannels(&channels)) ? Json(channels) : Json("error");
  }
  if (ComPtr<ICoreWebView2EnvironmentOptions8> o;
      SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&o)))) {
    answers.push_back(8);
    COREWEBVIEW2_SCROLLBAR_STYLE style{};
    out["ScrollBarStyle"] = SUCCEEDED(o->get_ScrollBarStyle(&style)) ? Json(style) : Json("error");
  }
  out["answers_versions"] = std::move(answers);
  // COM identity: IUnknown from any interface must be the same pointer.
  ComPtr<IUnknown> unknown;
  out["has_identity"] = SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&unknown)));
  return out;
}

class Environment final : public Versioned<ICoreWebView2Environment10> {
 public:
  explicit Environment(std::wstring user_data_folder)
      : user_data_folder_(std::move(user_data_folder)) {}

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    record_call("ICoreWebView2Environment.CreateCoreWebView2Controller",
                {{"parent_is_window", IsWindow(parent) != FALSE},
                 {"parent_is_child", (GetWindowLongPtrW(parent, GWL_STYLE) & WS_CHILD) != 0}});
    return create_controller(parent, nullptr, handler);
  }

  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** response) override {
    record_call("ICoreWebView2Environment.CreateWebResourceResponse",
                {{"status", status},
                 {"reason", json_string_or_null(reason)},
                 {"headers", json_string_or_null(headers)},
                 {"has_content", content != nullptr}});
    if (response == nullptr) return E_POINTER;
    if (int& failures = create_response_failures(); failures > 0) {
      --failures;
      return E_OUTOFMEMORY;
    }
    *response =
        make_com<WebResourceResponse>(content, status, reason == nullptr ? L"" : reason,
                                      parse_header_lines(headers == nullptr ? L"" : headers))
            .Detach();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
    return out_string(version, config().browser_version);
  }

  HRESULT STDMETHODCALLTYPE
  add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* h,
                                 EventRegistrationToken* token) override {
    return opaque_.add("ICoreWebView2Environment.add_NewBrowserVersionAvailable", h, token);
  }
  HRESULT STDMETHODCALLTYPE
  remove_NewBrowserVersionAvailable(EventRegistrationToken token) override {
    return opaque_.remove("ICoreWebView2Environment.remove_NewBrowserVersionAvailable", token);
  }

  HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(
      ICoreWebView2BrowserProcessExitedEventHandler* h, EventRegistrationToken* token) override {
    return browser_process_exited_.add("ICoreWebView2Environment5.add_BrowserProcessExited", h,
                                       token);
  }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) override {
    return browser_process_exited_.remove("ICoreWebView2Environment5.remove_BrowserProcessExited",
                                          token);
  }
  size_t raise_browser_process_exited(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind, UINT32 pid) {
    ComPtr<Environment> self(this);
    auto args = make_com<BrowserProcessExitedArgs>(kind, pid);
    record({{"event", "browser_process_exited"},
            {"kind", static_cast<int>(kind)},
            {"handlers", browser_process_exited_.size()}});
    return browser_process_exited_.raise(static_cast<ICoreWebView2Environment*>(this), args.Get());
  }

  HRESULT STDMETHODCALLTYPE get_UserDataFolder(LPWSTR* value) override {
    return out_string(value, user_data_folder_);
  }

  HRESULT STDMETHODCALLTYPE
  CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) override {
    record_call("ICoreWebView2Environment10.CreateCoreWebView2ControllerOptions");
    if (options == nullptr) return E_POINTER;
    *options = make_com<ControllerOptions>().Detach();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND parent, ICoreWebView2ControllerOptions* options,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    Json fields = {{"parent_is_window", IsWindow(parent) != FALSE},
                   {"parent_is_child", (GetWindowLongPtrW(parent, GWL_STYLE) & WS_CHILD) != 0}};
    if (options != nullptr) {
      QuietRecord quiet;
      shell::unique_cotaskmem<wchar_t> name;
      options->get_ProfileName(name.put());
      fields["profile_name"] = json_string_or_null(name.get());
      BOOL in_private = FALSE;
      options->get_IsInPrivateModeEnabled(&in_private);
      fields["in_private"] = in_private != FALSE;
      if (ComPtr<ICoreWebView2ControllerOptions3> o3;
          SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&o3)))) {
        COREWEBVIEW2_COLOR color{};
        o3->get_DefaultBackgroundColor(&color);
        fields["background"] = color_json(color);
      }
    }
    record_call("ICoreWebView2Environment10.CreateCoreWebView2ControllerWithOptions", fields);
    return create_controller(parent, options, handler);
  }

 private:
  HRESULT create_controller(HWND parent, ICoreWebView2ControllerOptions* options,
                            ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
    if (handler == nullptr) return E_POINTER;
    if (!IsWindow(parent)) return E_INVALIDARG;
    std::wstring profile_name = L"Default";
    BOOL in_private = FALSE;
    COREWEBVIEW2_COLOR background{255, 255, 255, 255};
    if (options != nullptr) {
      QuietRecord quiet;
      shell::unique_cotaskmem<wchar_t> name;
      if (SUCCEEDED(options->get_ProfileName(name.put())) && name && *name.get() != L'\0') {
        profile_name = name.get();
      }
      options->get_IsInPrivateModeEnabled(&in_private);
      if (ComPtr<ICoreWebView2ControllerOptions3> o3;
          SUCCEEDED(options->QueryInterface(IID_PPV_ARGS(&o3)))) {
        o3->get_DefaultBackgroundColor(&background);
      }
    }
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> done(handler);
    ComPtr<Environment> self(this);
    post([=] {
      if (const std::optional<HRESULT> failure = config().fail_controller) {
        record({{"event", "controller_failed"}, {"hresult", static_cast<unsigned long>(*failure)}});
        done->Invoke(*failure, nullptr);
        return;
      }
      auto profile = make_com<Profile>(profile_name, in_private != FALSE,
                                       self->user_data_folder_ + L"\\EBWebView\\" + profile_name);
      auto webview = make_com<Webview>(parent, self, profile);
      auto controller = make_com<Controller>(parent, webview, background);
      engine().create_page(controller, [done, controller](HRESULT hr) {
        if (FAILED(hr)) {
          record({{"event", "controller_failed"}, {"hresult", static_cast<unsigned long>(hr)}});
          done->Invoke(hr, nullptr);
          return;
        }
        record({{"event", "controller_created"}});
        done->Invoke(S_OK, controller.Get());
      });
    });
    return S_OK;
  }

  std::wstring user_data_folder_;
  OpaqueEventList opaque_{true};
  EventList<ICoreWebView2BrowserProcessExitedEventHandler> browser_process_exited_;
};

// The caller's COM apartment: "sta", "other" or "none" (the thread has not entered COM).
std::string calling_apartment() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  if (FAILED(CoGetApartmentType(&type, &qualifier))) return "none";
  return type == APTTYPE_STA || type == APTTYPE_MAINSTA ? "sta" : "other";
}

}  // namespace

size_t raise_browser_process_exited(ICoreWebView2Environment* webview_environment,
                                    COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind, UINT32 pid) {
  if (webview_environment == nullptr) return 0;
  // Every environment a web view of ours hands out is one of these.
  return static_cast<Environment*>(webview_environment)->raise_browser_process_exited(kind, pid);
}

std::wstring user_data_folder(PCWSTR given) {
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring program_path(program, length < MAX_PATH ? length : 0);
  const size_t slash = program_path.find_last_of(L"\\/");
  const std::wstring program_folder =
      slash == std::wstring::npos ? std::wstring() : program_path.substr(0, slash);
  std::wstring folder;
  if (auto v = environment_variable(L"WEBVIEW2_USER_DATA_FOLDER"); v && !v->empty()) {
    folder = *v;
  } else if (given != nullptr && *given != L'\0') {
    folder = given;
  } else {
    folder = program_path + L".WebView2";
  }
  const bool absolute = (folder.size() > 2 && folder[1] == L':') || folder.rfind(L"\\\\", 0) == 0;
  if (!absolute && !program_folder.empty()) folder = program_folder + L"\\" + folder;
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(folder.c_str(), MAX_PATH, full, nullptr);
  if (n > 0 && n < MAX_PATH) folder.assign(full, n);
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

// The host passes its own objects; everything it hands over is read and recorded here.
HRESULT create_environment(PCWSTR browser_folder, PCWSTR user_data_folder,
                           ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  start_dispatcher();
  record_call("CreateCoreWebView2EnvironmentWithOptions",
              {{"browserExecutableFolder", json_string_or_null(browser_folder)},
               {"userDataFolder", json_string_or_null(user_data_folder)},
               {"options", describe_options(options)},
               {"apartment", calling_apartment()}});
  if (handler == nullptr) return E_POINTER;
  const Config& c = config();
  if (c.fail_environment && c.fail_environment_sync) return *c.fail_environment;
  if (c.hold_environment) {
    // The handler is kept and never called, as if the runtime never answered.
    static std::vector<ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>> held;
    held.emplace_back(handler);
    record({{"event", "environment_held"}});
    return S_OK;
  }
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> done(handler);
  const std::wstring folder = standin::user_data_folder(user_data_folder);
  // A slow first start, as a real runtime's can take seconds.
  if (c.delay_environment_ms > 0)
    record({{"event", "environment_delayed"}, {"ms", c.delay_environment_ms}});
  post_after(c.delay_environment_ms, [done, folder] {
    if (const std::optional<HRESULT> failure = config().fail_environment) {
      record({{"event", "environment_failed"}, {"hresult", static_cast<unsigned long>(*failure)}});
      done->Invoke(*failure, nullptr);
      return;
    }
    engine().start(folder, [done, folder](HRESULT hr) {
      if (FAILED(hr)) {
        record({{"event", "environment_failed"}, {"hresult", static_cast<unsigned long>(hr)}});
        done->Invoke(hr, nullptr);
        return;
      }
      auto environment = make_com<Environment>(folder);
      engine().environment_created(environment.Get());
      record({{"event", "environment_created"}});
      done->Invoke(S_OK, environment.Get());
    });
  });
  return S_OK;
}

HRESULT available_version(PCWSTR browser_folder, LPWSTR* version) {
  record_call("GetAvailableCoreWebView2BrowserVersionString",
              {{"browserExecutableFolder", json_string_or_null(browser_folder)},
               {"apartment", calling_apartment()}});
  if (version == nullptr) return E_POINTER;
  *version = nullptr;
  if (const std::optional<HRESULT> failure = config().fail_version) return *failure;
  engine().warm_up();
  return out_string(version, config().browser_version);
}

namespace {

// The dotted parts of a version ("145.0.3800.47"); a missing or non-numeric part counts as 0.
std::vector<unsigned long> version_parts(PCWSTR text) {
  std::vector<unsigned long> parts;
  const wchar_t* p = text;
  while (*p != L'\0') {
    wchar_t* end = nullptr;
    parts.push_back(std::wcstoul(p, &end, 10));
    p = end;
    while (*p != L'\0' && *p != L'.') ++p;
    if (*p == L'.') ++p;
  }
  return parts;
}

}  // namespace

HRESULT compare_versions(PCWSTR version1, PCWSTR version2, int* result) {
  record_call("CompareBrowserVersions", {{"version1", json_string_or_null(version1)},
                                         {"version2", json_string_or_null(version2)}});
  if (version1 == nullptr || version2 == nullptr || result == nullptr) return E_INVALIDARG;
  std::vector<unsigned long> a = version_parts(version1), b = version_parts(version2);
  const size_t n = std::max(a.size(), b.size());
  a.resize(n);
  b.resize(n);
  *result = a < b ? -1 : (a == b ? 0 : 1);
  return S_OK;
}

}  // namespace duvrel::standin
