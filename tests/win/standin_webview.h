// The start of the in-process stand-in tests: the stand-in loaded with a scenario and a record,
// and one web view made in a window through the SDK header, as a WebView2 host makes it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../standin/test_support.h"
#include "shell/win32/system_symbol.h"
#include "shell/win32/unique_handle.h"
#include "shell/win32/webview2/com_object.h"
#include "shell/win32/webview2/loader.h"
#include "shell/win32/webview2/message_pump.h"

namespace duvrel::test {

using Microsoft::WRL::ComPtr;
using shell::unique_cotaskmem;
using shell::webview2::CreateEnvironmentWithOptionsFn;
using shell::webview2::make_handler;
using shell::webview2::pump_messages_until;

// A string the runtime handed over, freed.
inline std::wstring take(LPWSTR text) {
  const unique_cotaskmem<wchar_t> owner(text);
  return text == nullptr ? L"" : text;
}

struct StandinWebView {
  HMODULE dll = nullptr;
  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webview;
};

// Loads the stand-in at `dll` with `folder`'s scenario.json and a record in folder/record.jsonl
// (it reads its settings as it loads), then makes an environment and a controller in `window`.
// Fails the test (ASSERT_NO_FATAL_FAILURE at the caller) when any step does not succeed.
inline void make_standin_webview(const std::filesystem::path& dll,
                                 const std::filesystem::path& folder, HWND window,
                                 StandinWebView& out) {
  SetEnvironmentVariableW(L"DUVREL_STANDIN_RECORD", (folder / "record.jsonl").c_str());
  SetEnvironmentVariableW(L"DUVREL_STANDIN_SCENARIO", (folder / "scenario.json").c_str());
  out.dll = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  SetEnvironmentVariableW(L"DUVREL_STANDIN_RECORD", nullptr);
  SetEnvironmentVariableW(L"DUVREL_STANDIN_SCENARIO", nullptr);
  ASSERT_NE(out.dll, nullptr);
  auto create_environment = shell::system_symbol<CreateEnvironmentWithOptionsFn>(
      out.dll, "CreateCoreWebView2EnvironmentWithOptions");
  ASSERT_NE(create_environment, nullptr);
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  ASSERT_NE(window, nullptr);

  ASSERT_EQ(
      create_environment(nullptr, nullptr, nullptr,
                         make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
                             [&](HRESULT, ICoreWebView2Environment* created) {
                               out.environment = created;
                               return S_OK;
                             })
                             .Get()),
      S_OK);
  ASSERT_TRUE(pump_messages_until([&] { return out.environment != nullptr; }));
  ASSERT_EQ(out.environment->CreateCoreWebView2Controller(
                window, make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
                            [&](HRESULT, ICoreWebView2Controller* created) {
                              out.controller = created;
                              return S_OK;
                            })
                            .Get()),
            S_OK);
  ASSERT_TRUE(pump_messages_until([&] { return out.controller != nullptr; }));
  ASSERT_EQ(out.controller->get_CoreWebView2(&out.webview), S_OK);
}

}  // namespace duvrel::test
