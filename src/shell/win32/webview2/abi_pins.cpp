// Compile-time pins of the ABI header to the interface facts: for every declared interface its IID
// (as the facts write it) and its full vtable size, and for every method its absolute slot. A
// slot moved, added or dropped in webview2_abi.h, or a mistyped IID, stops the build here.
#include "shell/win32/webview2/webview2_abi.h"

namespace duvrel::shell::webview2 {
namespace {

constexpr unsigned hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  throw "not a hexadecimal digit";  // only ever evaluated at compile time: a build error
}

constexpr unsigned long long hex_field(const char* text, int from, int count) {
  unsigned long long v = 0;
  for (int i = 0; i < count; ++i) v = v * 16 + hex_digit(text[from + i]);
  return v;
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" -> GUID.
constexpr GUID guid_from_text(const char (&text)[37]) {
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') throw "bad IID text";
  GUID g{};
  g.Data1 = static_cast<unsigned long>(hex_field(text, 0, 8));
  g.Data2 = static_cast<unsigned short>(hex_field(text, 9, 4));
  g.Data3 = static_cast<unsigned short>(hex_field(text, 14, 4));
  g.Data4[0] = static_cast<unsigned char>(hex_field(text, 19, 2));
  g.Data4[1] = static_cast<unsigned char>(hex_field(text, 21, 2));
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<unsigned char>(hex_field(text, 24 + 2 * i, 2));
  return g;
}

constexpr bool same_guid(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

#define DUVREL_WV2_PIN(Name, iid_text, slots)                                                 \
  static_assert(same_guid(__uuidof(Name), guid_from_text(iid_text)), #Name ": IID");          \
  static_assert(Name::kSlotCount == (slots), #Name ": full vtable size")
#define DUVREL_WV2_PIN_SLOT(Name, method, slot) \
  static_assert(Name::kSlot_##method == (slot), #Name "::" #method ": slot")

DUVREL_WV2_PIN(ICoreWebView2Environment, "B96D755E-0319-4E92-A296-23436F46A1FC", 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment, CreateWebResourceResponse, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment, get_BrowserVersionString, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment, add_NewBrowserVersionAvailable, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment, remove_NewBrowserVersionAvailable, 7);

DUVREL_WV2_PIN(ICoreWebView2Environment2, "41F3632B-5EF4-404F-AD82-2D606C5A9A21", 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment2, CreateWebResourceRequest, 8);

DUVREL_WV2_PIN(ICoreWebView2Environment3, "80A22AE3-BE7C-4CE2-AFE1-5A50056CDEEB", 11);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment3, CreateCoreWebView2CompositionController, 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment3, CreateCoreWebView2PointerInfo, 10);

DUVREL_WV2_PIN(ICoreWebView2Environment4, "20944379-6DCF-41D6-A0A0-ABC0FC50DE0D", 12);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment4, GetAutomationProviderForWindow, 11);

DUVREL_WV2_PIN(ICoreWebView2Environment5, "319E423D-E0D7-4B8D-9254-AE9475DE9B17", 14);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment5, add_BrowserProcessExited, 12);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment5, remove_BrowserProcessExited, 13);

DUVREL_WV2_PIN(ICoreWebView2Environment6, "E59EE362-ACBD-4857-9A8E-D3644D9459A9", 15);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment6, CreatePrintSettings, 14);

DUVREL_WV2_PIN(ICoreWebView2Environment7, "43C22296-3BBD-43A4-9C00-5C0DF6DD29A2", 16);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment7, get_UserDataFolder, 15);

DUVREL_WV2_PIN(ICoreWebView2Environment8, "D6EB91DD-C3D2-45E5-BD29-6DC2BC4DE9CF", 19);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment8, add_ProcessInfosChanged, 16);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment8, remove_ProcessInfosChanged, 17);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment8, GetProcessInfos, 18);

DUVREL_WV2_PIN(ICoreWebView2Environment9, "F06F41BF-4B5A-49D8-B9F6-FA16CD29F274", 20);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment9, CreateContextMenuItem, 19);

DUVREL_WV2_PIN(ICoreWebView2Environment10, "EE0EB9DF-6F12-46CE-B53F-3F47B9C928E0", 23);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment10, CreateCoreWebView2ControllerOptions, 20);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment10, CreateCoreWebView2ControllerWithOptions, 21);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Environment10, CreateCoreWebView2CompositionControllerWithOptions, 22);

DUVREL_WV2_PIN(ICoreWebView2EnvironmentOptions, "2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5", 11);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions, get_Language, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions, put_Language, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions, put_TargetCompatibleBrowserVersion, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions, get_AllowSingleSignOnUsingOSPrimaryAccount, 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10);

DUVREL_WV2_PIN(ICoreWebView2EnvironmentOptions2, "FF85C98A-1BA7-4A6B-90C8-2B752C89E9E2", 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions2, get_ExclusiveUserDataFolderAccess, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions2, put_ExclusiveUserDataFolderAccess, 4);

DUVREL_WV2_PIN(ICoreWebView2EnvironmentOptions3, "4A5C436E-A9E3-4A2E-89C3-910D3513F5CC", 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions3, get_IsCustomCrashReportingEnabled, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions3, put_IsCustomCrashReportingEnabled, 4);

DUVREL_WV2_PIN(ICoreWebView2EnvironmentOptions4, "AC52D13F-0D38-475A-9DCA-876580D6793E", 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions4, GetCustomSchemeRegistrations, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions4, SetCustomSchemeRegistrations, 4);

DUVREL_WV2_PIN(ICoreWebView2EnvironmentOptions5, "0AE35D64-C47F-4464-814E-259C345D1501", 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions5, get_EnableTrackingPrevention, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions5, put_EnableTrackingPrevention, 4);

DUVREL_WV2_PIN(ICoreWebView2EnvironmentOptions6, "57D29CC3-C84F-42A0-B0E2-EFFBD5E179DE", 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions6, get_AreBrowserExtensionsEnabled, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions6, put_AreBrowserExtensionsEnabled, 4);

DUVREL_WV2_PIN(ICoreWebView2EnvironmentOptions7, "C48D539F-E39F-441C-AE68-1F66E570BDC5", 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions7, get_ChannelSearchKind, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions7, put_ChannelSearchKind, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions7, get_ReleaseChannels, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions7, put_ReleaseChannels, 6);

DUVREL_WV2_PIN(ICoreWebView2EnvironmentOptions8, "7C7ECF51-E918-5CAF-853C-E9A2BCC27775", 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions8, get_ScrollBarStyle, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2EnvironmentOptions8, put_ScrollBarStyle, 4);

DUVREL_WV2_PIN(ICoreWebView2CustomSchemeRegistration, "D60AC92C-37A6-4B26-A39E-95CFE59047BB", 10);
DUVREL_WV2_PIN_SLOT(ICoreWebView2CustomSchemeRegistration, get_SchemeName, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2CustomSchemeRegistration, get_TreatAsSecure, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2CustomSchemeRegistration, put_TreatAsSecure, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2CustomSchemeRegistration, GetAllowedOrigins, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2CustomSchemeRegistration, SetAllowedOrigins, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2CustomSchemeRegistration, get_HasAuthorityComponent, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2CustomSchemeRegistration, put_HasAuthorityComponent, 9);

DUVREL_WV2_PIN(ICoreWebView2ControllerOptions, "12AAE616-8CCB-44EC-BCB3-EB1831881635", 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ControllerOptions, get_ProfileName, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ControllerOptions, put_ProfileName, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ControllerOptions, get_IsInPrivateModeEnabled, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ControllerOptions, put_IsInPrivateModeEnabled, 6);

DUVREL_WV2_PIN(ICoreWebView2ControllerOptions2, "06C991D8-9E7E-11ED-A8FC-0242AC120002", 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ControllerOptions2, get_ScriptLocale, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ControllerOptions2, put_ScriptLocale, 8);

DUVREL_WV2_PIN(ICoreWebView2ControllerOptions3, "B32B191A-8998-57CA-B7CB-E04617E4CE4A", 11);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ControllerOptions3, get_DefaultBackgroundColor, 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ControllerOptions3, put_DefaultBackgroundColor, 10);

DUVREL_WV2_PIN(ICoreWebView2Controller, "4D00C0D1-9434-4EB6-8078-8697A560334F", 26);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, get_IsVisible, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, put_IsVisible, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, get_Bounds, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, put_Bounds, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, get_ZoomFactor, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, put_ZoomFactor, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, add_ZoomFactorChanged, 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, remove_ZoomFactorChanged, 10);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, SetBoundsAndZoomFactor, 11);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, MoveFocus, 12);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, add_MoveFocusRequested, 13);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, remove_MoveFocusRequested, 14);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, add_GotFocus, 15);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, remove_GotFocus, 16);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, add_LostFocus, 17);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, remove_LostFocus, 18);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed, 19);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, remove_AcceleratorKeyPressed, 20);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, get_ParentWindow, 21);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, put_ParentWindow, 22);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, Close, 24);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller, get_CoreWebView2, 25);

DUVREL_WV2_PIN(ICoreWebView2Controller2, "C979903E-D4CA-4228-92EB-47EE3FA96EAB", 28);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller2, get_DefaultBackgroundColor, 26);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor, 27);

DUVREL_WV2_PIN(ICoreWebView2Controller3, "F9614724-5D2B-41DC-AEF7-73D62B51543B", 36);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller3, get_RasterizationScale, 28);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller3, put_RasterizationScale, 29);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller3, get_ShouldDetectMonitorScaleChanges, 30);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller3, put_ShouldDetectMonitorScaleChanges, 31);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller3, add_RasterizationScaleChanged, 32);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller3, remove_RasterizationScaleChanged, 33);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller3, get_BoundsMode, 34);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller3, put_BoundsMode, 35);

DUVREL_WV2_PIN(ICoreWebView2Controller4, "97D418D5-A426-4E49-A151-E1A10F327D9E", 38);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller4, get_AllowExternalDrop, 36);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Controller4, put_AllowExternalDrop, 37);

DUVREL_WV2_PIN(ICoreWebView2, "76ECEACB-0462-4D94-AC83-423A6793775E", 61);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, get_Settings, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, get_Source, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, Navigate, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, NavigateToString, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_NavigationStarting, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_NavigationStarting, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_ContentLoading, 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_ContentLoading, 10);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_SourceChanged, 11);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_SourceChanged, 12);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_HistoryChanged, 13);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_HistoryChanged, 14);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_NavigationCompleted, 15);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_NavigationCompleted, 16);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_FrameNavigationStarting, 17);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_FrameNavigationStarting, 18);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_FrameNavigationCompleted, 19);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_FrameNavigationCompleted, 20);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_ScriptDialogOpening, 21);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_ScriptDialogOpening, 22);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_PermissionRequested, 23);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_PermissionRequested, 24);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_ProcessFailed, 25);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_ProcessFailed, 26);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, RemoveScriptToExecuteOnDocumentCreated, 28);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, ExecuteScript, 29);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, CapturePreview, 30);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, Reload, 31);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, PostWebMessageAsJson, 32);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, PostWebMessageAsString, 33);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_WebMessageReceived, 34);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_WebMessageReceived, 35);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, CallDevToolsProtocolMethod, 36);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, get_BrowserProcessId, 37);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, get_CanGoBack, 38);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, get_CanGoForward, 39);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, GoBack, 40);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, GoForward, 41);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, GetDevToolsProtocolEventReceiver, 42);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, Stop, 43);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_NewWindowRequested, 44);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_NewWindowRequested, 45);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_DocumentTitleChanged, 46);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_DocumentTitleChanged, 47);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, get_DocumentTitle, 48);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, AddHostObjectToScript, 49);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, RemoveHostObjectFromScript, 50);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, OpenDevToolsWindow, 51);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_ContainsFullScreenElementChanged, 52);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_ContainsFullScreenElementChanged, 53);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, get_ContainsFullScreenElement, 54);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_WebResourceRequested, 55);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_WebResourceRequested, 56);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, AddWebResourceRequestedFilter, 57);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, RemoveWebResourceRequestedFilter, 58);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, add_WindowCloseRequested, 59);
DUVREL_WV2_PIN_SLOT(ICoreWebView2, remove_WindowCloseRequested, 60);

DUVREL_WV2_PIN(ICoreWebView2_2, "9E8F0CF8-E670-4B5E-B2BC-73E061E3184C", 68);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_2, add_WebResourceResponseReceived, 61);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_2, remove_WebResourceResponseReceived, 62);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_2, NavigateWithWebResourceRequest, 63);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_2, add_DOMContentLoaded, 64);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_2, remove_DOMContentLoaded, 65);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_2, get_CookieManager, 66);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_2, get_Environment, 67);

DUVREL_WV2_PIN(ICoreWebView2_3, "A0D6DF20-3B92-416D-AA0C-437A9C727857", 73);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_3, TrySuspend, 68);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_3, Resume, 69);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_3, get_IsSuspended, 70);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_3, SetVirtualHostNameToFolderMapping, 71);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_3, ClearVirtualHostNameToFolderMapping, 72);

DUVREL_WV2_PIN(ICoreWebView2_4, "20D02D59-6DF2-42DC-BD06-F98A694B1302", 77);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_4, add_FrameCreated, 73);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_4, remove_FrameCreated, 74);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_4, add_DownloadStarting, 75);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_4, remove_DownloadStarting, 76);

DUVREL_WV2_PIN(ICoreWebView2_5, "BEDB11B8-D63C-11EB-B8BC-0242AC130003", 79);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_5, reserved_add_ClientCertificateRequested, 77);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_5, reserved_remove_ClientCertificateRequested, 78);

DUVREL_WV2_PIN(ICoreWebView2_6, "499AADAC-D92C-4589-8A75-111BFC167795", 80);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_6, reserved_OpenTaskManagerWindow, 79);

DUVREL_WV2_PIN(ICoreWebView2_7, "79C24D83-09A3-45AE-9418-487F32A58740", 81);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_7, reserved_PrintToPdf, 80);

DUVREL_WV2_PIN(ICoreWebView2_8, "E9632730-6E1E-43AB-B7B8-7B2C9E62E094", 88);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_8, reserved_add_IsMutedChanged, 81);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_8, reserved_remove_IsMutedChanged, 82);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_8, reserved_get_IsMuted, 83);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_8, reserved_put_IsMuted, 84);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_8, reserved_add_IsDocumentPlayingAudioChanged, 85);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_8, reserved_remove_IsDocumentPlayingAudioChanged, 86);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_8, reserved_get_IsDocumentPlayingAudio, 87);

DUVREL_WV2_PIN(ICoreWebView2_9, "4D7B2EAB-9FDC-468D-B998-A9260B5ED651", 97);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_9, reserved_add_IsDefaultDownloadDialogOpenChanged, 88);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_9, reserved_remove_IsDefaultDownloadDialogOpenChanged, 89);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_9, reserved_get_IsDefaultDownloadDialogOpen, 90);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_9, reserved_OpenDefaultDownloadDialog, 91);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_9, reserved_CloseDefaultDownloadDialog, 92);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_9, reserved_get_DefaultDownloadDialogCornerAlignment, 93);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_9, reserved_put_DefaultDownloadDialogCornerAlignment, 94);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_9, reserved_get_DefaultDownloadDialogMargin, 95);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_9, reserved_put_DefaultDownloadDialogMargin, 96);

DUVREL_WV2_PIN(ICoreWebView2_10, "B1690564-6F5A-4983-8E48-31D1143FECDB", 99);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_10, reserved_add_BasicAuthenticationRequested, 97);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_10, reserved_remove_BasicAuthenticationRequested, 98);

DUVREL_WV2_PIN(ICoreWebView2_11, "0BE78E56-C193-4051-B943-23B460C08BDB", 102);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_11, reserved_CallDevToolsProtocolMethodForSession, 99);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_11, reserved_add_ContextMenuRequested, 100);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_11, reserved_remove_ContextMenuRequested, 101);

DUVREL_WV2_PIN(ICoreWebView2_12, "35D69927-BCFA-4566-9349-6B3E0D154CAC", 105);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_12, reserved_add_StatusBarTextChanged, 102);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_12, reserved_remove_StatusBarTextChanged, 103);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_12, reserved_get_StatusBarText, 104);

DUVREL_WV2_PIN(ICoreWebView2_13, "F75F09A8-667E-4983-88D6-C8773F315E84", 106);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_13, get_Profile, 105);

DUVREL_WV2_PIN(ICoreWebView2_14, "6DAA4F10-4A90-4753-8898-77C5DF534165", 109);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_14, reserved_add_ServerCertificateErrorDetected, 106);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_14, reserved_remove_ServerCertificateErrorDetected, 107);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_14, reserved_ClearServerCertificateErrorActions, 108);

DUVREL_WV2_PIN(ICoreWebView2_15, "517B2D1D-7DAE-4A66-A4F4-10352FFB9518", 113);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_15, reserved_add_FaviconChanged, 109);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_15, reserved_remove_FaviconChanged, 110);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_15, reserved_get_FaviconUri, 111);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_15, reserved_GetFavicon, 112);

DUVREL_WV2_PIN(ICoreWebView2_16, "0EB34DC9-9F91-41E1-8639-95CD5943906B", 116);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_16, reserved_Print, 113);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_16, reserved_ShowPrintUI, 114);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_16, reserved_PrintToPdfStream, 115);

DUVREL_WV2_PIN(ICoreWebView2_17, "702E75D4-FD44-434D-9D70-1A68A6B1192A", 117);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_17, reserved_PostSharedBufferToScript, 116);

DUVREL_WV2_PIN(ICoreWebView2_18, "7A626017-28BE-49B2-B865-3BA2B3522D90", 119);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_18, reserved_add_LaunchingExternalUriScheme, 117);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_18, reserved_remove_LaunchingExternalUriScheme, 118);

DUVREL_WV2_PIN(ICoreWebView2_19, "6921F954-79B0-437F-A997-C85811897C68", 121);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_19, reserved_get_MemoryUsageTargetLevel, 119);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_19, reserved_put_MemoryUsageTargetLevel, 120);

DUVREL_WV2_PIN(ICoreWebView2_20, "B4BC1926-7305-11EE-B962-0242AC120002", 122);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_20, reserved_get_FrameId, 121);

DUVREL_WV2_PIN(ICoreWebView2_21, "C4980DEA-587B-43B9-8143-3EF3BF552D95", 123);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_21, reserved_ExecuteScriptWithResult, 122);

DUVREL_WV2_PIN(ICoreWebView2_22, "DB75DFC7-A857-4632-A398-6969DDE26C0A", 125);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_22, AddWebResourceRequestedFilterWithRequestSourceKinds, 123);
DUVREL_WV2_PIN_SLOT(ICoreWebView2_22, RemoveWebResourceRequestedFilterWithRequestSourceKinds, 124);

DUVREL_WV2_PIN(ICoreWebView2Profile, "79110AD3-CD5D-4373-8BC3-C60658F17A5F", 10);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Profile, get_ProfileName, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Profile, get_IsInPrivateModeEnabled, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Profile, get_ProfilePath, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Profile, get_DefaultDownloadFolderPath, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Profile, put_DefaultDownloadFolderPath, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Profile, get_PreferredColorScheme, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Profile, put_PreferredColorScheme, 9);

DUVREL_WV2_PIN(ICoreWebView2Settings, "E562E4F0-D7FA-43AC-8D71-C05150499F00", 21);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, get_IsScriptEnabled, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, put_IsScriptEnabled, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, get_IsWebMessageEnabled, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, put_IsWebMessageEnabled, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, get_AreDefaultScriptDialogsEnabled, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, put_AreDefaultScriptDialogsEnabled, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, get_IsStatusBarEnabled, 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, put_IsStatusBarEnabled, 10);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, get_AreDevToolsEnabled, 11);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 12);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, get_AreDefaultContextMenusEnabled, 13);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 14);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, get_AreHostObjectsAllowed, 15);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, put_AreHostObjectsAllowed, 16);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, get_IsZoomControlEnabled, 17);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled, 18);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, get_IsBuiltInErrorPageEnabled, 19);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings, put_IsBuiltInErrorPageEnabled, 20);

DUVREL_WV2_PIN(ICoreWebView2Settings2, "EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A", 23);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings2, get_UserAgent, 21);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings2, put_UserAgent, 22);

DUVREL_WV2_PIN(ICoreWebView2Settings3, "FDB5AB74-AF33-4854-84F0-0A631DEB5EBA", 25);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings3, get_AreBrowserAcceleratorKeysEnabled, 23);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings3, put_AreBrowserAcceleratorKeysEnabled, 24);

DUVREL_WV2_PIN(ICoreWebView2Settings4, "CB56846C-4168-4D53-B04F-03B6D6796FF2", 29);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings4, get_IsPasswordAutosaveEnabled, 25);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings4, put_IsPasswordAutosaveEnabled, 26);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings4, get_IsGeneralAutofillEnabled, 27);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings4, put_IsGeneralAutofillEnabled, 28);

DUVREL_WV2_PIN(ICoreWebView2Settings5, "183E7052-1D03-43A0-AB99-98E043B66B39", 31);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings5, get_IsPinchZoomEnabled, 29);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings5, put_IsPinchZoomEnabled, 30);

DUVREL_WV2_PIN(ICoreWebView2Settings6, "11CB3ACD-9BC8-43B8-83BF-F40753714F87", 33);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings6, get_IsSwipeNavigationEnabled, 31);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings6, put_IsSwipeNavigationEnabled, 32);

DUVREL_WV2_PIN(ICoreWebView2Settings7, "488DC902-35EF-42D2-BC7D-94B65C4BC49C", 35);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings7, get_HiddenPdfToolbarItems, 33);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings7, put_HiddenPdfToolbarItems, 34);

DUVREL_WV2_PIN(ICoreWebView2Settings8, "9E6B0E8F-86AD-4E81-8147-A9B5EDB68650", 37);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings8, get_IsReputationCheckingRequired, 35);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings8, put_IsReputationCheckingRequired, 36);

DUVREL_WV2_PIN(ICoreWebView2Settings9, "0528A73B-E92D-49F4-927A-E547DDDAA37D", 39);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings9, get_IsNonClientRegionSupportEnabled, 37);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Settings9, put_IsNonClientRegionSupportEnabled, 38);

DUVREL_WV2_PIN(ICoreWebView2WebResourceRequestedEventArgs, "453E667F-12C7-49D4-BE6D-DDBE7956F57A", 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Request, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Response, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequestedEventArgs, put_Response, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequestedEventArgs, GetDeferral, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_ResourceContext, 7);

DUVREL_WV2_PIN(ICoreWebView2WebResourceRequestedEventArgs2, "9C562C24-B219-4D7F-92F6-B187FBBADD56", 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequestedEventArgs2, get_RequestedSourceKind, 8);

DUVREL_WV2_PIN(ICoreWebView2WebResourceRequest, "97055CD4-512C-4264-8B5F-E3F446CEA6A5", 10);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequest, get_Uri, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequest, put_Uri, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequest, get_Method, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequest, put_Method, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequest, get_Content, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequest, put_Content, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequest, get_Headers, 9);

DUVREL_WV2_PIN(ICoreWebView2WebResourceResponse, "AAFCC94F-FA27-48FD-97DF-830EF75AAEC9", 10);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceResponse, get_Content, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceResponse, put_Content, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceResponse, get_Headers, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceResponse, get_StatusCode, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceResponse, put_StatusCode, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceResponse, get_ReasonPhrase, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceResponse, put_ReasonPhrase, 9);

DUVREL_WV2_PIN(ICoreWebView2HttpRequestHeaders, "E86CAC0E-5523-465C-B536-8FB9FC8C8C60", 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpRequestHeaders, GetHeader, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpRequestHeaders, GetHeaders, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpRequestHeaders, Contains, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpRequestHeaders, SetHeader, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpRequestHeaders, RemoveHeader, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpRequestHeaders, GetIterator, 8);

DUVREL_WV2_PIN(ICoreWebView2HttpResponseHeaders, "03C5FF5A-9B45-4A88-881C-89A9F328619C", 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpResponseHeaders, AppendHeader, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpResponseHeaders, Contains, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpResponseHeaders, GetHeader, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpResponseHeaders, GetHeaders, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpResponseHeaders, GetIterator, 7);

DUVREL_WV2_PIN(ICoreWebView2HttpHeadersCollectionIterator, "0702FC30-F43B-47BB-AB52-A42CB552AD9F", 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpHeadersCollectionIterator, GetCurrentHeader, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpHeadersCollectionIterator, get_HasCurrentHeader, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2HttpHeadersCollectionIterator, MoveNext, 5);

DUVREL_WV2_PIN(ICoreWebView2Deferral, "C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2Deferral, Complete, 3);

DUVREL_WV2_PIN(ICoreWebView2WebMessageReceivedEventArgs, "0F99A40C-E962-4207-9E92-E3D542EFF849", 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5);

DUVREL_WV2_PIN(ICoreWebView2NewWindowRequestedEventArgs, "34ACB11C-FC37-4418-9132-F9C21D1EAFB9", 11);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Uri, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_NewWindow, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_NewWindow, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Handled, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_IsUserInitiated, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NewWindowRequestedEventArgs, GetDeferral, 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_WindowFeatures, 10);

DUVREL_WV2_PIN(ICoreWebView2NavigationStartingEventArgs, "5B495469-E119-438A-9B18-7604F25F2E49", 10);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsUserInitiated, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsRedirected, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationStartingEventArgs, get_RequestHeaders, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationStartingEventArgs, get_Cancel, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationStartingEventArgs, get_NavigationId, 9);

DUVREL_WV2_PIN(ICoreWebView2DownloadStartingEventArgs, "E99BBE21-43E9-4544-A732-282764EAFA60", 11);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadStartingEventArgs, get_DownloadOperation, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadStartingEventArgs, get_Cancel, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadStartingEventArgs, put_Cancel, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadStartingEventArgs, get_ResultFilePath, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadStartingEventArgs, put_ResultFilePath, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadStartingEventArgs, get_Handled, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadStartingEventArgs, put_Handled, 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadStartingEventArgs, GetDeferral, 10);

DUVREL_WV2_PIN(ICoreWebView2DownloadOperation, "3D6B6CF2-AFE1-44C7-A995-C65117714336", 22);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_add_BytesReceivedChanged, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_remove_BytesReceivedChanged, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_add_EstimatedEndTimeChanged, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_remove_EstimatedEndTimeChanged, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_add_StateChanged, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_remove_StateChanged, 8);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, get_Uri, 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_get_ContentDisposition, 10);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_get_MimeType, 11);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_get_TotalBytesToReceive, 12);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_get_BytesReceived, 13);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_get_EstimatedEndTime, 14);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_get_ResultFilePath, 15);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_get_State, 16);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_get_InterruptReason, 17);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_Cancel, 18);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_Pause, 19);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_Resume, 20);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadOperation, reserved_get_CanResume, 21);

DUVREL_WV2_PIN(ICoreWebView2PermissionRequestedEventArgs, "973AE2EF-FF18-4894-8FB2-3C758F046810", 9);
DUVREL_WV2_PIN_SLOT(ICoreWebView2PermissionRequestedEventArgs, get_Uri, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2PermissionRequestedEventArgs, get_PermissionKind, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2PermissionRequestedEventArgs, get_IsUserInitiated, 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2PermissionRequestedEventArgs, get_State, 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2PermissionRequestedEventArgs, put_State, 7);
DUVREL_WV2_PIN_SLOT(ICoreWebView2PermissionRequestedEventArgs, GetDeferral, 8);

DUVREL_WV2_PIN(ICoreWebView2ContentLoadingEventArgs, "0C8A1275-9B6B-4901-87AD-70DF25BAFA6E", 5);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ContentLoadingEventArgs, get_IsErrorPage, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ContentLoadingEventArgs, get_NavigationId, 4);

DUVREL_WV2_PIN(ICoreWebView2NavigationCompletedEventArgs, "30D68B7D-20D9-4752-A9CA-EC8448FBB5C1", 6);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess, 3);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationCompletedEventArgs, get_WebErrorStatus, 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationCompletedEventArgs, get_NavigationId, 5);

DUVREL_WV2_PIN(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, "4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, "6C4819F3-C9B7-4260-8127-C9F5BDE7F68C", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2WebResourceRequestedEventHandler, "AB00B74C-15F1-4646-80E8-E76341D25D71", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebResourceRequestedEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2WebMessageReceivedEventHandler, "57213F19-00E6-49FA-8E07-898EA01ECBD2", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WebMessageReceivedEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2NavigationStartingEventHandler, "9ADBE429-F36D-432B-9DDC-F8881FBD76E3", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2ContentLoadingEventHandler, "364471E7-F2BE-4910-BDBA-D72077D51C4B", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ContentLoadingEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2NavigationCompletedEventHandler, "D33A35BF-1C49-4F98-93AB-006E0533FE1C", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NavigationCompletedEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2NewWindowRequestedEventHandler, "D4C185FE-C81C-4989-97AF-2D3FA7AB5651", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2NewWindowRequestedEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2DocumentTitleChangedEventHandler, "F5F2B923-953E-4042-9F95-F3A118E1AFD4", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DocumentTitleChangedEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2WindowCloseRequestedEventHandler, "5C19E9E0-092F-486B-AFFA-CA8231913039", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2WindowCloseRequestedEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2DownloadStartingEventHandler, "EFEDC989-C396-41CA-83F7-07F845A55724", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2DownloadStartingEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2PermissionRequestedEventHandler, "15E1C6A3-C72A-4DF3-91D7-D097FBEC6BFD", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2PermissionRequestedEventHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, "B99369F3-9B11-47B5-BC6F-8E7895FCEA17", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke, 3);

DUVREL_WV2_PIN(ICoreWebView2ExecuteScriptCompletedHandler, "49511172-CC67-4BCA-9923-137112F4C4CC", 4);
DUVREL_WV2_PIN_SLOT(ICoreWebView2ExecuteScriptCompletedHandler, Invoke, 3);

}  // namespace
}  // namespace duvrel::shell::webview2
