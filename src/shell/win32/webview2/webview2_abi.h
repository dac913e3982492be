// The WebView2 COM ABI as this program uses it, declared from the interface facts (IIDs, parents,
// method order, parameter types) and nothing else.
//
// Each interface is declared from a method list macro, DUVREL_WV2_METHODS_<name>(M), one M(name,
// (parameters)) per vtable slot in slot order. The same list gives every method its slot number
// (<interface>::kSlot_<method>) and the interface its full vtable size (kSlotCount), so
// abi_pins.cpp can pin both, and the IID, to the facts at compile time. Slots whose parameters the
// facts do not give (and which nobody here calls) keep their place under the name
// reserved_<method> and take no declared parameters: calling one would be a bug.
//
// Every method returns HRESULT and uses STDMETHODCALLTYPE. Strings follow the WebView2 rules:
// an LPCWSTR input is copied by the callee if it keeps it; an LPWSTR* output is allocated with
// CoTaskMemAlloc by the callee and freed with CoTaskMemFree by the caller.
#pragma once

#include <windows.h>
#include <eventtoken.h>
#include <objidl.h>
#include <oaidl.h>
#include <unknwn.h>

#include <cstdint>

namespace duvrel::shell::webview2 {

// ------ Structs and enums (every enum is 32 bits wide) -----------------------------------------

struct COREWEBVIEW2_COLOR {
  BYTE A;
  BYTE R;
  BYTE G;
  BYTE B;
};
static_assert(sizeof(COREWEBVIEW2_COLOR) == 4);

enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : std::int32_t {
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT = 1,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET = 2,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE = 3,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA = 4,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT = 5,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT = 6,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST = 7,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH = 8,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_TEXT_TRACK = 9,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_EVENT_SOURCE = 10,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_WEBSOCKET = 11,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MANIFEST = 12,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SIGNED_EXCHANGE = 13,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_PING = 14,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_CSP_VIOLATION_REPORT = 15,
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER = 16,
};

// Flags.
enum COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS : std::uint32_t {
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE = 0,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT = 0x1,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER = 0x2,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER = 0x4,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL = 0xFFFFFFFF,
};

enum COREWEBVIEW2_PREFERRED_COLOR_SCHEME : std::int32_t {
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME_AUTO = 0,
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT = 1,
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK = 2,
};

enum COREWEBVIEW2_MOVE_FOCUS_REASON : std::int32_t {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
  COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT = 1,
  COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS = 2,
};

enum COREWEBVIEW2_PERMISSION_KIND : std::int32_t {
  COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION = 0,
  COREWEBVIEW2_PERMISSION_KIND_MICROPHONE = 1,
  COREWEBVIEW2_PERMISSION_KIND_CAMERA = 2,
  COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION = 3,
  COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS = 4,
  COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS = 5,
  COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ = 6,
  COREWEBVIEW2_PERMISSION_KIND_MULTIPLE_AUTOMATIC_DOWNLOADS = 7,
  COREWEBVIEW2_PERMISSION_KIND_FILE_READ_WRITE = 8,
  COREWEBVIEW2_PERMISSION_KIND_AUTOPLAY = 9,
  COREWEBVIEW2_PERMISSION_KIND_LOCAL_FONTS = 10,
  COREWEBVIEW2_PERMISSION_KIND_MIDI_SYSTEM_EXCLUSIVE_MESSAGES = 11,
  COREWEBVIEW2_PERMISSION_KIND_WINDOW_MANAGEMENT = 12,
};

enum COREWEBVIEW2_PERMISSION_STATE : std::int32_t {
  COREWEBVIEW2_PERMISSION_STATE_DEFAULT = 0,
  COREWEBVIEW2_PERMISSION_STATE_ALLOW = 1,
  COREWEBVIEW2_PERMISSION_STATE_DENY = 2,
};

// Flags.
enum COREWEBVIEW2_RELEASE_CHANNELS : std::uint32_t {
  COREWEBVIEW2_RELEASE_CHANNELS_NONE = 0,
  COREWEBVIEW2_RELEASE_CHANNELS_STABLE = 0x1,
  COREWEBVIEW2_RELEASE_CHANNELS_BETA = 0x2,
  COREWEBVIEW2_RELEASE_CHANNELS_DEV = 0x4,
  COREWEBVIEW2_RELEASE_CHANNELS_CANARY = 0x8,
};

enum COREWEBVIEW2_CHANNEL_SEARCH_KIND : std::int32_t {
  COREWEBVIEW2_CHANNEL_SEARCH_KIND_MOST_STABLE = 0,
  COREWEBVIEW2_CHANNEL_SEARCH_KIND_LEAST_STABLE = 1,
};

enum COREWEBVIEW2_SCROLLBAR_STYLE : std::int32_t {
  COREWEBVIEW2_SCROLLBAR_STYLE_DEFAULT = 0,
  COREWEBVIEW2_SCROLLBAR_STYLE_FLUENT_OVERLAY = 1,
};

enum COREWEBVIEW2_BOUNDS_MODE : std::int32_t {
  COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS = 0,
  COREWEBVIEW2_BOUNDS_MODE_USE_RASTERIZATION_SCALE = 1,
};

enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT : std::int32_t {
  COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG = 0,
  COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_JPEG = 1,
};

enum COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND : std::int32_t {
  COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY = 0,
  COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW = 1,
  COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY_CORS = 2,
};

// Flags.
enum COREWEBVIEW2_PDF_TOOLBAR_ITEMS : std::uint32_t {
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_NONE = 0,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_SAVE = 0x1,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_PRINT = 0x2,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_SAVE_AS = 0x4,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_ZOOM_IN = 0x8,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_ZOOM_OUT = 0x10,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_ROTATE = 0x20,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_FIT_PAGE = 0x40,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_PAGE_LAYOUT = 0x80,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_BOOKMARKS = 0x100,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_PAGE_SELECTOR = 0x200,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_SEARCH = 0x400,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_FULL_SCREEN = 0x800,
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS_MORE_SETTINGS = 0x1000,
};

enum COREWEBVIEW2_WEB_ERROR_STATUS : std::int32_t {
  COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT = 1,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED = 2,
  COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS = 3,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED = 4,
  COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID = 5,
  COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE = 6,
  COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT = 7,
  COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE = 8,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED = 9,
  COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET = 10,
  COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED = 11,
  COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT = 12,
  COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED = 13,
  COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
  COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED = 15,
  COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED = 17,
  COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED = 18,
};

// Appears only in a slot the program never calls; its values are not needed.
enum COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND : std::int32_t;

// ------ Interfaces named in signatures ----------------------------------------------------------
// Those not declared below are only ever passed around as pointers.

struct ICoreWebView2;
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
struct ICoreWebView2BrowserProcessExitedEventHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2ContentLoadingEventHandler;
struct ICoreWebView2ContextMenuItem;
struct ICoreWebView2Controller;
struct ICoreWebView2Controller2;
struct ICoreWebView2Controller3;
struct ICoreWebView2Controller4;
struct ICoreWebView2ControllerOptions;
struct ICoreWebView2ControllerOptions2;
struct ICoreWebView2ControllerOptions3;
struct ICoreWebView2CookieManager;
struct ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
struct ICoreWebView2CustomSchemeRegistration;
struct ICoreWebView2DOMContentLoadedEventHandler;
struct ICoreWebView2Deferral;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2DownloadOperation;
struct ICoreWebView2DownloadStartingEventArgs;
struct ICoreWebView2DownloadStartingEventHandler;
struct ICoreWebView2Environment;
struct ICoreWebView2Environment10;
struct ICoreWebView2Environment2;
struct ICoreWebView2Environment3;
struct ICoreWebView2Environment4;
struct ICoreWebView2Environment5;
struct ICoreWebView2Environment6;
struct ICoreWebView2Environment7;
struct ICoreWebView2Environment8;
struct ICoreWebView2Environment9;
struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2EnvironmentOptions2;
struct ICoreWebView2EnvironmentOptions3;
struct ICoreWebView2EnvironmentOptions4;
struct ICoreWebView2EnvironmentOptions5;
struct ICoreWebView2EnvironmentOptions6;
struct ICoreWebView2EnvironmentOptions7;
struct ICoreWebView2EnvironmentOptions8;
struct ICoreWebView2ExecuteScriptCompletedHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2FrameCreatedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2HttpHeadersCollectionIterator;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2HttpResponseHeaders;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2PermissionRequestedEventArgs;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2PointerInfo;
struct ICoreWebView2PrintSettings;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2ProcessInfoCollection;
struct ICoreWebView2ProcessInfosChangedEventHandler;
struct ICoreWebView2Profile;
struct ICoreWebView2RasterizationScaleChangedEventHandler;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2Settings;
struct ICoreWebView2Settings2;
struct ICoreWebView2Settings3;
struct ICoreWebView2Settings4;
struct ICoreWebView2Settings5;
struct ICoreWebView2Settings6;
struct ICoreWebView2Settings7;
struct ICoreWebView2Settings8;
struct ICoreWebView2Settings9;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2TrySuspendCompletedHandler;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs2;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2WebResourceResponse;
struct ICoreWebView2WebResourceResponseReceivedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2WindowFeatures;
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2_10;
struct ICoreWebView2_11;
struct ICoreWebView2_12;
struct ICoreWebView2_13;
struct ICoreWebView2_14;
struct ICoreWebView2_15;
struct ICoreWebView2_16;
struct ICoreWebView2_17;
struct ICoreWebView2_18;
struct ICoreWebView2_19;
struct ICoreWebView2_2;
struct ICoreWebView2_20;
struct ICoreWebView2_21;
struct ICoreWebView2_22;
struct ICoreWebView2_3;
struct ICoreWebView2_4;
struct ICoreWebView2_5;
struct ICoreWebView2_6;
struct ICoreWebView2_7;
struct ICoreWebView2_8;
struct ICoreWebView2_9;

// ------ Declaration machinery -------------------------------------------------------------------

// Full vtable size of an interface: IUnknown's three slots, or what its declaration counted.
template <class I>
inline constexpr int kSlotCountOf = I::kSlotCount;
template <>
inline constexpr int kSlotCountOf<IUnknown> = 3;

#define DUVREL_WV2_SLOT_ENUM(name, params) kSlot_##name,
#define DUVREL_WV2_PURE_METHOD(name, params) virtual HRESULT STDMETHODCALLTYPE name params = 0;

// One interface: parent, IID, slot numbers (the enum counts on from the parent's last slot) and
// its methods in slot order. No destructor, no data: anything else would change the vtable.
#define DUVREL_WV2_INTERFACE(Name, ParentName, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  struct Name : ParentName {                                                            \
    using Parent = ParentName;                                                          \
    static constexpr GUID kIid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};          \
    enum : int {                                                                        \
      kSlotBeforeFirst_ = kSlotCountOf<ParentName> - 1,                                 \
      DUVREL_WV2_METHODS_##Name(DUVREL_WV2_SLOT_ENUM) kSlotEnd_                         \
    };                                                                                  \
    static constexpr int kSlotCount = kSlotEnd_;                                        \
    DUVREL_WV2_METHODS_##Name(DUVREL_WV2_PURE_METHOD)                                   \
  };

// ------ Environment -----------------------------------------------------------------------------

#define DUVREL_WV2_METHODS_ICoreWebView2Environment(M) \
  M(CreateCoreWebView2Controller, \
    (HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler)) \
  M(CreateWebResourceResponse, \
    (IStream* content, \
     int statusCode, \
     LPCWSTR reasonPhrase, \
     LPCWSTR headers, \
     ICoreWebView2WebResourceResponse** response)) \
  M(get_BrowserVersionString, (LPWSTR* versionInfo)) \
  M(add_NewBrowserVersionAvailable, \
    (ICoreWebView2NewBrowserVersionAvailableEventHandler* eventHandler, \
     EventRegistrationToken* token)) \
  M(remove_NewBrowserVersionAvailable, (EventRegistrationToken token))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment, IUnknown,
                     0xB96D755E, 0x0319, 0x4E92, 0xA2, 0x96, 0x23, 0x43, 0x6F, 0x46, 0xA1, 0xFC)

#define DUVREL_WV2_METHODS_ICoreWebView2Environment2(M) \
  M(CreateWebResourceRequest, \
    (LPCWSTR uri, \
     LPCWSTR Method, \
     IStream* postData, \
     LPCWSTR Headers, \
     ICoreWebView2WebResourceRequest** value))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment2, ICoreWebView2Environment,
                     0x41F3632B, 0x5EF4, 0x404F, 0xAD, 0x82, 0x2D, 0x60, 0x6C, 0x5A, 0x9A, 0x21)

#define DUVREL_WV2_METHODS_ICoreWebView2Environment3(M) \
  M(CreateCoreWebView2CompositionController, \
    (HWND ParentWindow, \
     ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler)) \
  M(CreateCoreWebView2PointerInfo, (ICoreWebView2PointerInfo** value))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment3, ICoreWebView2Environment2,
                     0x80A22AE3, 0xBE7C, 0x4CE2, 0xAF, 0xE1, 0x5A, 0x50, 0x05, 0x6C, 0xDE, 0xEB)

#define DUVREL_WV2_METHODS_ICoreWebView2Environment4(M) \
  M(GetAutomationProviderForWindow, (HWND hwnd, IUnknown** value))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment4, ICoreWebView2Environment3,
                     0x20944379, 0x6DCF, 0x41D6, 0xA0, 0xA0, 0xAB, 0xC0, 0xFC, 0x50, 0xDE, 0x0D)

#define DUVREL_WV2_METHODS_ICoreWebView2Environment5(M) \
  M(add_BrowserProcessExited, \
    (ICoreWebView2BrowserProcessExitedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_BrowserProcessExited, (EventRegistrationToken token))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment5, ICoreWebView2Environment4,
                     0x319E423D, 0xE0D7, 0x4B8D, 0x92, 0x54, 0xAE, 0x94, 0x75, 0xDE, 0x9B, 0x17)

#define DUVREL_WV2_METHODS_ICoreWebView2Environment6(M) \
  M(CreatePrintSettings, (ICoreWebView2PrintSettings** value))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment6, ICoreWebView2Environment5,
                     0xE59EE362, 0xACBD, 0x4857, 0x9A, 0x8E, 0xD3, 0x64, 0x4D, 0x94, 0x59, 0xA9)

#define DUVREL_WV2_METHODS_ICoreWebView2Environment7(M) \
  M(get_UserDataFolder, (LPWSTR* value))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment7, ICoreWebView2Environment6,
                     0x43C22296, 0x3BBD, 0x43A4, 0x9C, 0x00, 0x5C, 0x0D, 0xF6, 0xDD, 0x29, 0xA2)

#define DUVREL_WV2_METHODS_ICoreWebView2Environment8(M) \
  M(add_ProcessInfosChanged, \
    (ICoreWebView2ProcessInfosChangedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_ProcessInfosChanged, (EventRegistrationToken token)) \
  M(GetProcessInfos, (ICoreWebView2ProcessInfoCollection** value))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment8, ICoreWebView2Environment7,
                     0xD6EB91DD, 0xC3D2, 0x45E5, 0xBD, 0x29, 0x6D, 0xC2, 0xBC, 0x4D, 0xE9, 0xCF)

#define DUVREL_WV2_METHODS_ICoreWebView2Environment9(M) \
  M(CreateContextMenuItem, \
    (LPCWSTR Label, \
     IStream* iconStream, \
     COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND Kind, \
     ICoreWebView2ContextMenuItem** value))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment9, ICoreWebView2Environment8,
                     0xF06F41BF, 0x4B5A, 0x49D8, 0xB9, 0xF6, 0xFA, 0x16, 0xCD, 0x29, 0xF2, 0x74)

#define DUVREL_WV2_METHODS_ICoreWebView2Environment10(M) \
  M(CreateCoreWebView2ControllerOptions, (ICoreWebView2ControllerOptions** value)) \
  M(CreateCoreWebView2ControllerWithOptions, \
    (HWND ParentWindow, \
     ICoreWebView2ControllerOptions* options, \
     ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler)) \
  M(CreateCoreWebView2CompositionControllerWithOptions, \
    (HWND ParentWindow, \
     ICoreWebView2ControllerOptions* options, \
     ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler* handler))
DUVREL_WV2_INTERFACE(ICoreWebView2Environment10, ICoreWebView2Environment9,
                     0xEE0EB9DF, 0x6F12, 0x46CE, 0xB5, 0x3F, 0x3F, 0x47, 0xB9, 0xC9, 0x28, 0xE0)

// ------ Environment options (implemented by the program; each version derives from IUnknown) ----

#define DUVREL_WV2_METHODS_ICoreWebView2EnvironmentOptions(M) \
  M(get_AdditionalBrowserArguments, (LPWSTR* value)) \
  M(put_AdditionalBrowserArguments, (LPCWSTR value)) \
  M(get_Language, (LPWSTR* value)) \
  M(put_Language, (LPCWSTR value)) \
  M(get_TargetCompatibleBrowserVersion, (LPWSTR* value)) \
  M(put_TargetCompatibleBrowserVersion, (LPCWSTR value)) \
  M(get_AllowSingleSignOnUsingOSPrimaryAccount, (BOOL* allow)) \
  M(put_AllowSingleSignOnUsingOSPrimaryAccount, (BOOL allow))
DUVREL_WV2_INTERFACE(ICoreWebView2EnvironmentOptions, IUnknown,
                     0x2FDE08A8, 0x1E9A, 0x4766, 0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5)

#define DUVREL_WV2_METHODS_ICoreWebView2EnvironmentOptions2(M) \
  M(get_ExclusiveUserDataFolderAccess, (BOOL* value)) \
  M(put_ExclusiveUserDataFolderAccess, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2EnvironmentOptions2, IUnknown,
                     0xFF85C98A, 0x1BA7, 0x4A6B, 0x90, 0xC8, 0x2B, 0x75, 0x2C, 0x89, 0xE9, 0xE2)

#define DUVREL_WV2_METHODS_ICoreWebView2EnvironmentOptions3(M) \
  M(get_IsCustomCrashReportingEnabled, (BOOL* value)) \
  M(put_IsCustomCrashReportingEnabled, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2EnvironmentOptions3, IUnknown,
                     0x4A5C436E, 0xA9E3, 0x4A2E, 0x89, 0xC3, 0x91, 0x0D, 0x35, 0x13, 0xF5, 0xCC)

#define DUVREL_WV2_METHODS_ICoreWebView2EnvironmentOptions4(M) \
  M(GetCustomSchemeRegistrations, \
    (UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemeRegistrations)) \
  M(SetCustomSchemeRegistrations, \
    (UINT32 count, ICoreWebView2CustomSchemeRegistration** schemeRegistrations))
DUVREL_WV2_INTERFACE(ICoreWebView2EnvironmentOptions4, IUnknown,
                     0xAC52D13F, 0x0D38, 0x475A, 0x9D, 0xCA, 0x87, 0x65, 0x80, 0xD6, 0x79, 0x3E)

#define DUVREL_WV2_METHODS_ICoreWebView2EnvironmentOptions5(M) \
  M(get_EnableTrackingPrevention, (BOOL* value)) \
  M(put_EnableTrackingPrevention, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2EnvironmentOptions5, IUnknown,
                     0x0AE35D64, 0xC47F, 0x4464, 0x81, 0x4E, 0x25, 0x9C, 0x34, 0x5D, 0x15, 0x01)

#define DUVREL_WV2_METHODS_ICoreWebView2EnvironmentOptions6(M) \
  M(get_AreBrowserExtensionsEnabled, (BOOL* value)) \
  M(put_AreBrowserExtensionsEnabled, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2EnvironmentOptions6, IUnknown,
                     0x57D29CC3, 0xC84F, 0x42A0, 0xB0, 0xE2, 0xEF, 0xFB, 0xD5, 0xE1, 0x79, 0xDE)

#define DUVREL_WV2_METHODS_ICoreWebView2EnvironmentOptions7(M) \
  M(get_ChannelSearchKind, (COREWEBVIEW2_CHANNEL_SEARCH_KIND* value)) \
  M(put_ChannelSearchKind, (COREWEBVIEW2_CHANNEL_SEARCH_KIND value)) \
  M(get_ReleaseChannels, (COREWEBVIEW2_RELEASE_CHANNELS* value)) \
  M(put_ReleaseChannels, (COREWEBVIEW2_RELEASE_CHANNELS value))
DUVREL_WV2_INTERFACE(ICoreWebView2EnvironmentOptions7, IUnknown,
                     0xC48D539F, 0xE39F, 0x441C, 0xAE, 0x68, 0x1F, 0x66, 0xE5, 0x70, 0xBD, 0xC5)

#define DUVREL_WV2_METHODS_ICoreWebView2EnvironmentOptions8(M) \
  M(get_ScrollBarStyle, (COREWEBVIEW2_SCROLLBAR_STYLE* value)) \
  M(put_ScrollBarStyle, (COREWEBVIEW2_SCROLLBAR_STYLE value))
DUVREL_WV2_INTERFACE(ICoreWebView2EnvironmentOptions8, IUnknown,
                     0x7C7ECF51, 0xE918, 0x5CAF, 0x85, 0x3C, 0xE9, 0xA2, 0xBC, 0xC2, 0x77, 0x75)

#define DUVREL_WV2_METHODS_ICoreWebView2CustomSchemeRegistration(M) \
  M(get_SchemeName, (LPWSTR* schemeName)) \
  M(get_TreatAsSecure, (BOOL* treatAsSecure)) \
  M(put_TreatAsSecure, (BOOL value)) \
  M(GetAllowedOrigins, (UINT32* allowedOriginsCount, LPWSTR** allowedOrigins)) \
  M(SetAllowedOrigins, (UINT32 allowedOriginsCount, LPCWSTR* allowedOrigins)) \
  M(get_HasAuthorityComponent, (BOOL* hasAuthorityComponent)) \
  M(put_HasAuthorityComponent, (BOOL hasAuthorityComponent))
DUVREL_WV2_INTERFACE(ICoreWebView2CustomSchemeRegistration, IUnknown,
                     0xD60AC92C, 0x37A6, 0x4B26, 0xA3, 0x9E, 0x95, 0xCF, 0xE5, 0x90, 0x47, 0xBB)

// ------ Controller options ----------------------------------------------------------------------

#define DUVREL_WV2_METHODS_ICoreWebView2ControllerOptions(M) \
  M(get_ProfileName, (LPWSTR* value)) \
  M(put_ProfileName, (LPCWSTR value)) \
  M(get_IsInPrivateModeEnabled, (BOOL* value)) \
  M(put_IsInPrivateModeEnabled, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2ControllerOptions, IUnknown,
                     0x12AAE616, 0x8CCB, 0x44EC, 0xBC, 0xB3, 0xEB, 0x18, 0x31, 0x88, 0x16, 0x35)

#define DUVREL_WV2_METHODS_ICoreWebView2ControllerOptions2(M) \
  M(get_ScriptLocale, (LPWSTR* value)) \
  M(put_ScriptLocale, (LPCWSTR value))
DUVREL_WV2_INTERFACE(ICoreWebView2ControllerOptions2, ICoreWebView2ControllerOptions,
                     0x06C991D8, 0x9E7E, 0x11ED, 0xA8, 0xFC, 0x02, 0x42, 0xAC, 0x12, 0x00, 0x02)

#define DUVREL_WV2_METHODS_ICoreWebView2ControllerOptions3(M) \
  M(get_DefaultBackgroundColor, (COREWEBVIEW2_COLOR* value)) \
  M(put_DefaultBackgroundColor, (COREWEBVIEW2_COLOR value))
DUVREL_WV2_INTERFACE(ICoreWebView2ControllerOptions3, ICoreWebView2ControllerOptions2,
                     0xB32B191A, 0x8998, 0x57CA, 0xB7, 0xCB, 0xE0, 0x46, 0x17, 0xE4, 0xCE, 0x4A)

// ------ Controller ------------------------------------------------------------------------------

#define DUVREL_WV2_METHODS_ICoreWebView2Controller(M) \
  M(get_IsVisible, (BOOL* isVisible)) \
  M(put_IsVisible, (BOOL isVisible)) \
  M(get_Bounds, (RECT* bounds)) \
  M(put_Bounds, (RECT bounds)) \
  M(get_ZoomFactor, (double* zoomFactor)) \
  M(put_ZoomFactor, (double zoomFactor)) \
  M(add_ZoomFactorChanged, \
    (ICoreWebView2ZoomFactorChangedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_ZoomFactorChanged, (EventRegistrationToken token)) \
  M(SetBoundsAndZoomFactor, (RECT bounds, double zoomFactor)) \
  M(MoveFocus, (COREWEBVIEW2_MOVE_FOCUS_REASON reason)) \
  M(add_MoveFocusRequested, \
    (ICoreWebView2MoveFocusRequestedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_MoveFocusRequested, (EventRegistrationToken token)) \
  M(add_GotFocus, \
    (ICoreWebView2FocusChangedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_GotFocus, (EventRegistrationToken token)) \
  M(add_LostFocus, \
    (ICoreWebView2FocusChangedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_LostFocus, (EventRegistrationToken token)) \
  M(add_AcceleratorKeyPressed, \
    (ICoreWebView2AcceleratorKeyPressedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_AcceleratorKeyPressed, (EventRegistrationToken token)) \
  M(get_ParentWindow, (HWND* parentWindow)) \
  M(put_ParentWindow, (HWND parentWindow)) \
  M(NotifyParentWindowPositionChanged, ()) \
  M(Close, ()) \
  M(get_CoreWebView2, (ICoreWebView2** coreWebView2))
DUVREL_WV2_INTERFACE(ICoreWebView2Controller, IUnknown,
                     0x4D00C0D1, 0x9434, 0x4EB6, 0x80, 0x78, 0x86, 0x97, 0xA5, 0x60, 0x33, 0x4F)

#define DUVREL_WV2_METHODS_ICoreWebView2Controller2(M) \
  M(get_DefaultBackgroundColor, (COREWEBVIEW2_COLOR* value)) \
  M(put_DefaultBackgroundColor, (COREWEBVIEW2_COLOR value))
DUVREL_WV2_INTERFACE(ICoreWebView2Controller2, ICoreWebView2Controller,
                     0xC979903E, 0xD4CA, 0x4228, 0x92, 0xEB, 0x47, 0xEE, 0x3F, 0xA9, 0x6E, 0xAB)

#define DUVREL_WV2_METHODS_ICoreWebView2Controller3(M) \
  M(get_RasterizationScale, (double* scale)) \
  M(put_RasterizationScale, (double scale)) \
  M(get_ShouldDetectMonitorScaleChanges, (BOOL* value)) \
  M(put_ShouldDetectMonitorScaleChanges, (BOOL value)) \
  M(add_RasterizationScaleChanged, \
    (ICoreWebView2RasterizationScaleChangedEventHandler* eventHandler, \
     EventRegistrationToken* token)) \
  M(remove_RasterizationScaleChanged, (EventRegistrationToken token)) \
  M(get_BoundsMode, (COREWEBVIEW2_BOUNDS_MODE* boundsMode)) \
  M(put_BoundsMode, (COREWEBVIEW2_BOUNDS_MODE boundsMode))
DUVREL_WV2_INTERFACE(ICoreWebView2Controller3, ICoreWebView2Controller2,
                     0xF9614724, 0x5D2B, 0x41DC, 0xAE, 0xF7, 0x73, 0xD6, 0x2B, 0x51, 0x54, 0x3B)

#define DUVREL_WV2_METHODS_ICoreWebView2Controller4(M) \
  M(get_AllowExternalDrop, (BOOL* value)) \
  M(put_AllowExternalDrop, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2Controller4, ICoreWebView2Controller3,
                     0x97D418D5, 0xA426, 0x4E49, 0xA1, 0x51, 0xE1, 0xA1, 0x0F, 0x32, 0x7D, 0x9E)

// ------ The core web view -----------------------------------------------------------------------

#define DUVREL_WV2_METHODS_ICoreWebView2(M) \
  M(get_Settings, (ICoreWebView2Settings** settings)) \
  M(get_Source, (LPWSTR* uri)) \
  M(Navigate, (LPCWSTR uri)) \
  M(NavigateToString, (LPCWSTR htmlContent)) \
  M(add_NavigationStarting, \
    (ICoreWebView2NavigationStartingEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_NavigationStarting, (EventRegistrationToken token)) \
  M(add_ContentLoading, \
    (ICoreWebView2ContentLoadingEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_ContentLoading, (EventRegistrationToken token)) \
  M(add_SourceChanged, \
    (ICoreWebView2SourceChangedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_SourceChanged, (EventRegistrationToken token)) \
  M(add_HistoryChanged, \
    (ICoreWebView2HistoryChangedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_HistoryChanged, (EventRegistrationToken token)) \
  M(add_NavigationCompleted, \
    (ICoreWebView2NavigationCompletedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_NavigationCompleted, (EventRegistrationToken token)) \
  M(add_FrameNavigationStarting, \
    (ICoreWebView2NavigationStartingEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_FrameNavigationStarting, (EventRegistrationToken token)) \
  M(add_FrameNavigationCompleted, \
    (ICoreWebView2NavigationCompletedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_FrameNavigationCompleted, (EventRegistrationToken token)) \
  M(add_ScriptDialogOpening, \
    (ICoreWebView2ScriptDialogOpeningEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_ScriptDialogOpening, (EventRegistrationToken token)) \
  M(add_PermissionRequested, \
    (ICoreWebView2PermissionRequestedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_PermissionRequested, (EventRegistrationToken token)) \
  M(add_ProcessFailed, \
    (ICoreWebView2ProcessFailedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_ProcessFailed, (EventRegistrationToken token)) \
  M(AddScriptToExecuteOnDocumentCreated, \
    (LPCWSTR javaScript, \
     ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler)) \
  M(RemoveScriptToExecuteOnDocumentCreated, (LPCWSTR id)) \
  M(ExecuteScript, (LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler)) \
  M(CapturePreview, \
    (COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, \
     IStream* imageStream, \
     ICoreWebView2CapturePreviewCompletedHandler* handler)) \
  M(Reload, ()) \
  M(PostWebMessageAsJson, (LPCWSTR webMessageAsJson)) \
  M(PostWebMessageAsString, (LPCWSTR webMessageAsString)) \
  M(add_WebMessageReceived, \
    (ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token)) \
  M(remove_WebMessageReceived, (EventRegistrationToken token)) \
  M(CallDevToolsProtocolMethod, \
    (LPCWSTR methodName, \
     LPCWSTR parametersAsJson, \
     ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler)) \
  M(get_BrowserProcessId, (UINT32* value)) \
  M(get_CanGoBack, (BOOL* canGoBack)) \
  M(get_CanGoForward, (BOOL* canGoForward)) \
  M(GoBack, ()) \
  M(GoForward, ()) \
  M(GetDevToolsProtocolEventReceiver, \
    (LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver)) \
  M(Stop, ()) \
  M(add_NewWindowRequested, \
    (ICoreWebView2NewWindowRequestedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_NewWindowRequested, (EventRegistrationToken token)) \
  M(add_DocumentTitleChanged, \
    (ICoreWebView2DocumentTitleChangedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_DocumentTitleChanged, (EventRegistrationToken token)) \
  M(get_DocumentTitle, (LPWSTR* title)) \
  M(AddHostObjectToScript, (LPCWSTR name, VARIANT* object)) \
  M(RemoveHostObjectFromScript, (LPCWSTR name)) \
  M(OpenDevToolsWindow, ()) \
  M(add_ContainsFullScreenElementChanged, \
    (ICoreWebView2ContainsFullScreenElementChangedEventHandler* eventHandler, \
     EventRegistrationToken* token)) \
  M(remove_ContainsFullScreenElementChanged, (EventRegistrationToken token)) \
  M(get_ContainsFullScreenElement, (BOOL* containsFullScreenElement)) \
  M(add_WebResourceRequested, \
    (ICoreWebView2WebResourceRequestedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_WebResourceRequested, (EventRegistrationToken token)) \
  M(AddWebResourceRequestedFilter, \
    (const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext)) \
  M(RemoveWebResourceRequestedFilter, \
    (const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext)) \
  M(add_WindowCloseRequested, \
    (ICoreWebView2WindowCloseRequestedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_WindowCloseRequested, (EventRegistrationToken token))
DUVREL_WV2_INTERFACE(ICoreWebView2, IUnknown,
                     0x76ECEACB, 0x0462, 0x4D94, 0xAC, 0x83, 0x42, 0x3A, 0x67, 0x93, 0x77, 0x5E)

#define DUVREL_WV2_METHODS_ICoreWebView2_2(M) \
  M(add_WebResourceResponseReceived, \
    (ICoreWebView2WebResourceResponseReceivedEventHandler* eventHandler, \
     EventRegistrationToken* token)) \
  M(remove_WebResourceResponseReceived, (EventRegistrationToken token)) \
  M(NavigateWithWebResourceRequest, (ICoreWebView2WebResourceRequest* request)) \
  M(add_DOMContentLoaded, \
    (ICoreWebView2DOMContentLoadedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_DOMContentLoaded, (EventRegistrationToken token)) \
  M(get_CookieManager, (ICoreWebView2CookieManager** cookieManager)) \
  M(get_Environment, (ICoreWebView2Environment** environment))
DUVREL_WV2_INTERFACE(ICoreWebView2_2, ICoreWebView2,
                     0x9E8F0CF8, 0xE670, 0x4B5E, 0xB2, 0xBC, 0x73, 0xE0, 0x61, 0xE3, 0x18, 0x4C)

#define DUVREL_WV2_METHODS_ICoreWebView2_3(M) \
  M(TrySuspend, (ICoreWebView2TrySuspendCompletedHandler* handler)) \
  M(Resume, ()) \
  M(get_IsSuspended, (BOOL* isSuspended)) \
  M(SetVirtualHostNameToFolderMapping, \
    (LPCWSTR hostName, LPCWSTR folderPath, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind)) \
  M(ClearVirtualHostNameToFolderMapping, (LPCWSTR hostName))
DUVREL_WV2_INTERFACE(ICoreWebView2_3, ICoreWebView2_2,
                     0xA0D6DF20, 0x3B92, 0x416D, 0xAA, 0x0C, 0x43, 0x7A, 0x9C, 0x72, 0x78, 0x57)

#define DUVREL_WV2_METHODS_ICoreWebView2_4(M) \
  M(add_FrameCreated, \
    (ICoreWebView2FrameCreatedEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_FrameCreated, (EventRegistrationToken token)) \
  M(add_DownloadStarting, \
    (ICoreWebView2DownloadStartingEventHandler* eventHandler, EventRegistrationToken* token)) \
  M(remove_DownloadStarting, (EventRegistrationToken token))
DUVREL_WV2_INTERFACE(ICoreWebView2_4, ICoreWebView2_3,
                     0x20D02D59, 0x6DF2, 0x42DC, 0xBD, 0x06, 0xF9, 0x8A, 0x69, 0x4B, 0x13, 0x02)

#define DUVREL_WV2_METHODS_ICoreWebView2_5(M) \
  M(reserved_add_ClientCertificateRequested, ()) \
  M(reserved_remove_ClientCertificateRequested, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_5, ICoreWebView2_4,
                     0xBEDB11B8, 0xD63C, 0x11EB, 0xB8, 0xBC, 0x02, 0x42, 0xAC, 0x13, 0x00, 0x03)

#define DUVREL_WV2_METHODS_ICoreWebView2_6(M) \
  M(reserved_OpenTaskManagerWindow, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_6, ICoreWebView2_5,
                     0x499AADAC, 0xD92C, 0x4589, 0x8A, 0x75, 0x11, 0x1B, 0xFC, 0x16, 0x77, 0x95)

#define DUVREL_WV2_METHODS_ICoreWebView2_7(M) \
  M(reserved_PrintToPdf, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_7, ICoreWebView2_6,
                     0x79C24D83, 0x09A3, 0x45AE, 0x94, 0x18, 0x48, 0x7F, 0x32, 0xA5, 0x87, 0x40)

#define DUVREL_WV2_METHODS_ICoreWebView2_8(M) \
  M(reserved_add_IsMutedChanged, ()) \
  M(reserved_remove_IsMutedChanged, ()) \
  M(reserved_get_IsMuted, ()) \
  M(reserved_put_IsMuted, ()) \
  M(reserved_add_IsDocumentPlayingAudioChanged, ()) \
  M(reserved_remove_IsDocumentPlayingAudioChanged, ()) \
  M(reserved_get_IsDocumentPlayingAudio, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_8, ICoreWebView2_7,
                     0xE9632730, 0x6E1E, 0x43AB, 0xB7, 0xB8, 0x7B, 0x2C, 0x9E, 0x62, 0xE0, 0x94)

#define DUVREL_WV2_METHODS_ICoreWebView2_9(M) \
  M(reserved_add_IsDefaultDownloadDialogOpenChanged, ()) \
  M(reserved_remove_IsDefaultDownloadDialogOpenChanged, ()) \
  M(reserved_get_IsDefaultDownloadDialogOpen, ()) \
  M(reserved_OpenDefaultDownloadDialog, ()) \
  M(reserved_CloseDefaultDownloadDialog, ()) \
  M(reserved_get_DefaultDownloadDialogCornerAlignment, ()) \
  M(reserved_put_DefaultDownloadDialogCornerAlignment, ()) \
  M(reserved_get_DefaultDownloadDialogMargin, ()) \
  M(reserved_put_DefaultDownloadDialogMargin, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_9, ICoreWebView2_8,
                     0x4D7B2EAB, 0x9FDC, 0x468D, 0xB9, 0x98, 0xA9, 0x26, 0x0B, 0x5E, 0xD6, 0x51)

#define DUVREL_WV2_METHODS_ICoreWebView2_10(M) \
  M(reserved_add_BasicAuthenticationRequested, ()) \
  M(reserved_remove_BasicAuthenticationRequested, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_10, ICoreWebView2_9,
                     0xB1690564, 0x6F5A, 0x4983, 0x8E, 0x48, 0x31, 0xD1, 0x14, 0x3F, 0xEC, 0xDB)

#define DUVREL_WV2_METHODS_ICoreWebView2_11(M) \
  M(reserved_CallDevToolsProtocolMethodForSession, ()) \
  M(reserved_add_ContextMenuRequested, ()) \
  M(reserved_remove_ContextMenuRequested, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_11, ICoreWebView2_10,
                     0x0BE78E56, 0xC193, 0x4051, 0xB9, 0x43, 0x23, 0xB4, 0x60, 0xC0, 0x8B, 0xDB)

#define DUVREL_WV2_METHODS_ICoreWebView2_12(M) \
  M(reserved_add_StatusBarTextChanged, ()) \
  M(reserved_remove_StatusBarTextChanged, ()) \
  M(reserved_get_StatusBarText, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_12, ICoreWebView2_11,
                     0x35D69927, 0xBCFA, 0x4566, 0x93, 0x49, 0x6B, 0x3E, 0x0D, 0x15, 0x4C, 0xAC)

#define DUVREL_WV2_METHODS_ICoreWebView2_13(M) \
  M(get_Profile, (ICoreWebView2Profile** value))
DUVREL_WV2_INTERFACE(ICoreWebView2_13, ICoreWebView2_12,
                     0xF75F09A8, 0x667E, 0x4983, 0x88, 0xD6, 0xC8, 0x77, 0x3F, 0x31, 0x5E, 0x84)

#define DUVREL_WV2_METHODS_ICoreWebView2_14(M) \
  M(reserved_add_ServerCertificateErrorDetected, ()) \
  M(reserved_remove_ServerCertificateErrorDetected, ()) \
  M(reserved_ClearServerCertificateErrorActions, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_14, ICoreWebView2_13,
                     0x6DAA4F10, 0x4A90, 0x4753, 0x88, 0x98, 0x77, 0xC5, 0xDF, 0x53, 0x41, 0x65)

#define DUVREL_WV2_METHODS_ICoreWebView2_15(M) \
  M(reserved_add_FaviconChanged, ()) \
  M(reserved_remove_FaviconChanged, ()) \
  M(reserved_get_FaviconUri, ()) \
  M(reserved_GetFavicon, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_15, ICoreWebView2_14,
                     0x517B2D1D, 0x7DAE, 0x4A66, 0xA4, 0xF4, 0x10, 0x35, 0x2F, 0xFB, 0x95, 0x18)

#define DUVREL_WV2_METHODS_ICoreWebView2_16(M) \
  M(reserved_Print, ()) \
  M(reserved_ShowPrintUI, ()) \
  M(reserved_PrintToPdfStream, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_16, ICoreWebView2_15,
                     0x0EB34DC9, 0x9F91, 0x41E1, 0x86, 0x39, 0x95, 0xCD, 0x59, 0x43, 0x90, 0x6B)

#define DUVREL_WV2_METHODS_ICoreWebView2_17(M) \
  M(reserved_PostSharedBufferToScript, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_17, ICoreWebView2_16,
                     0x702E75D4, 0xFD44, 0x434D, 0x9D, 0x70, 0x1A, 0x68, 0xA6, 0xB1, 0x19, 0x2A)

#define DUVREL_WV2_METHODS_ICoreWebView2_18(M) \
  M(reserved_add_LaunchingExternalUriScheme, ()) \
  M(reserved_remove_LaunchingExternalUriScheme, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_18, ICoreWebView2_17,
                     0x7A626017, 0x28BE, 0x49B2, 0xB8, 0x65, 0x3B, 0xA2, 0xB3, 0x52, 0x2D, 0x90)

#define DUVREL_WV2_METHODS_ICoreWebView2_19(M) \
  M(reserved_get_MemoryUsageTargetLevel, ()) \
  M(reserved_put_MemoryUsageTargetLevel, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_19, ICoreWebView2_18,
                     0x6921F954, 0x79B0, 0x437F, 0xA9, 0x97, 0xC8, 0x58, 0x11, 0x89, 0x7C, 0x68)

#define DUVREL_WV2_METHODS_ICoreWebView2_20(M) \
  M(reserved_get_FrameId, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_20, ICoreWebView2_19,
                     0xB4BC1926, 0x7305, 0x11EE, 0xB9, 0x62, 0x02, 0x42, 0xAC, 0x12, 0x00, 0x02)

#define DUVREL_WV2_METHODS_ICoreWebView2_21(M) \
  M(reserved_ExecuteScriptWithResult, ())
DUVREL_WV2_INTERFACE(ICoreWebView2_21, ICoreWebView2_20,
                     0xC4980DEA, 0x587B, 0x43B9, 0x81, 0x43, 0x3E, 0xF3, 0xBF, 0x55, 0x2D, 0x95)

#define DUVREL_WV2_METHODS_ICoreWebView2_22(M) \
  M(AddWebResourceRequestedFilterWithRequestSourceKinds, \
    (LPCWSTR uri, \
     COREWEBVIEW2_WEB_RESOURCE_CONTEXT ResourceContext, \
     COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS requestSourceKinds)) \
  M(RemoveWebResourceRequestedFilterWithRequestSourceKinds, \
    (LPCWSTR uri, \
     COREWEBVIEW2_WEB_RESOURCE_CONTEXT ResourceContext, \
     COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS requestSourceKinds))
DUVREL_WV2_INTERFACE(ICoreWebView2_22, ICoreWebView2_21,
                     0xDB75DFC7, 0xA857, 0x4632, 0xA3, 0x98, 0x69, 0x69, 0xDD, 0xE2, 0x6C, 0x0A)

// ------ Profile and settings --------------------------------------------------------------------

#define DUVREL_WV2_METHODS_ICoreWebView2Profile(M) \
  M(get_ProfileName, (LPWSTR* value)) \
  M(get_IsInPrivateModeEnabled, (BOOL* value)) \
  M(get_ProfilePath, (LPWSTR* value)) \
  M(get_DefaultDownloadFolderPath, (LPWSTR* value)) \
  M(put_DefaultDownloadFolderPath, (LPCWSTR value)) \
  M(get_PreferredColorScheme, (COREWEBVIEW2_PREFERRED_COLOR_SCHEME* value)) \
  M(put_PreferredColorScheme, (COREWEBVIEW2_PREFERRED_COLOR_SCHEME value))
DUVREL_WV2_INTERFACE(ICoreWebView2Profile, IUnknown,
                     0x79110AD3, 0xCD5D, 0x4373, 0x8B, 0xC3, 0xC6, 0x06, 0x58, 0xF1, 0x7A, 0x5F)

#define DUVREL_WV2_METHODS_ICoreWebView2Settings(M) \
  M(get_IsScriptEnabled, (BOOL* isScriptEnabled)) \
  M(put_IsScriptEnabled, (BOOL isScriptEnabled)) \
  M(get_IsWebMessageEnabled, (BOOL* isWebMessageEnabled)) \
  M(put_IsWebMessageEnabled, (BOOL isWebMessageEnabled)) \
  M(get_AreDefaultScriptDialogsEnabled, (BOOL* areDefaultScriptDialogsEnabled)) \
  M(put_AreDefaultScriptDialogsEnabled, (BOOL areDefaultScriptDialogsEnabled)) \
  M(get_IsStatusBarEnabled, (BOOL* isStatusBarEnabled)) \
  M(put_IsStatusBarEnabled, (BOOL isStatusBarEnabled)) \
  M(get_AreDevToolsEnabled, (BOOL* areDevToolsEnabled)) \
  M(put_AreDevToolsEnabled, (BOOL areDevToolsEnabled)) \
  M(get_AreDefaultContextMenusEnabled, (BOOL* enabled)) \
  M(put_AreDefaultContextMenusEnabled, (BOOL enabled)) \
  M(get_AreHostObjectsAllowed, (BOOL* allowed)) \
  M(put_AreHostObjectsAllowed, (BOOL allowed)) \
  M(get_IsZoomControlEnabled, (BOOL* enabled)) \
  M(put_IsZoomControlEnabled, (BOOL enabled)) \
  M(get_IsBuiltInErrorPageEnabled, (BOOL* enabled)) \
  M(put_IsBuiltInErrorPageEnabled, (BOOL enabled))
DUVREL_WV2_INTERFACE(ICoreWebView2Settings, IUnknown,
                     0xE562E4F0, 0xD7FA, 0x43AC, 0x8D, 0x71, 0xC0, 0x51, 0x50, 0x49, 0x9F, 0x00)

#define DUVREL_WV2_METHODS_ICoreWebView2Settings2(M) \
  M(get_UserAgent, (LPWSTR* value)) \
  M(put_UserAgent, (LPCWSTR value))
DUVREL_WV2_INTERFACE(ICoreWebView2Settings2, ICoreWebView2Settings,
                     0xEE9A0F68, 0xF46C, 0x4E32, 0xAC, 0x23, 0xEF, 0x8C, 0xAC, 0x22, 0x4D, 0x2A)

#define DUVREL_WV2_METHODS_ICoreWebView2Settings3(M) \
  M(get_AreBrowserAcceleratorKeysEnabled, (BOOL* value)) \
  M(put_AreBrowserAcceleratorKeysEnabled, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2Settings3, ICoreWebView2Settings2,
                     0xFDB5AB74, 0xAF33, 0x4854, 0x84, 0xF0, 0x0A, 0x63, 0x1D, 0xEB, 0x5E, 0xBA)

#define DUVREL_WV2_METHODS_ICoreWebView2Settings4(M) \
  M(get_IsPasswordAutosaveEnabled, (BOOL* value)) \
  M(put_IsPasswordAutosaveEnabled, (BOOL value)) \
  M(get_IsGeneralAutofillEnabled, (BOOL* value)) \
  M(put_IsGeneralAutofillEnabled, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2Settings4, ICoreWebView2Settings3,
                     0xCB56846C, 0x4168, 0x4D53, 0xB0, 0x4F, 0x03, 0xB6, 0xD6, 0x79, 0x6F, 0xF2)

#define DUVREL_WV2_METHODS_ICoreWebView2Settings5(M) \
  M(get_IsPinchZoomEnabled, (BOOL* value)) \
  M(put_IsPinchZoomEnabled, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2Settings5, ICoreWebView2Settings4,
                     0x183E7052, 0x1D03, 0x43A0, 0xAB, 0x99, 0x98, 0xE0, 0x43, 0xB6, 0x6B, 0x39)

#define DUVREL_WV2_METHODS_ICoreWebView2Settings6(M) \
  M(get_IsSwipeNavigationEnabled, (BOOL* value)) \
  M(put_IsSwipeNavigationEnabled, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2Settings6, ICoreWebView2Settings5,
                     0x11CB3ACD, 0x9BC8, 0x43B8, 0x83, 0xBF, 0xF4, 0x07, 0x53, 0x71, 0x4F, 0x87)

#define DUVREL_WV2_METHODS_ICoreWebView2Settings7(M) \
  M(get_HiddenPdfToolbarItems, (COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value)) \
  M(put_HiddenPdfToolbarItems, (COREWEBVIEW2_PDF_TOOLBAR_ITEMS value))
DUVREL_WV2_INTERFACE(ICoreWebView2Settings7, ICoreWebView2Settings6,
                     0x488DC902, 0x35EF, 0x42D2, 0xBC, 0x7D, 0x94, 0xB6, 0x5C, 0x4B, 0xC4, 0x9C)

#define DUVREL_WV2_METHODS_ICoreWebView2Settings8(M) \
  M(get_IsReputationCheckingRequired, (BOOL* value)) \
  M(put_IsReputationCheckingRequired, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2Settings8, ICoreWebView2Settings7,
                     0x9E6B0E8F, 0x86AD, 0x4E81, 0x81, 0x47, 0xA9, 0xB5, 0xED, 0xB6, 0x86, 0x50)

#define DUVREL_WV2_METHODS_ICoreWebView2Settings9(M) \
  M(get_IsNonClientRegionSupportEnabled, (BOOL* value)) \
  M(put_IsNonClientRegionSupportEnabled, (BOOL value))
DUVREL_WV2_INTERFACE(ICoreWebView2Settings9, ICoreWebView2Settings8,
                     0x0528A73B, 0xE92D, 0x49F4, 0x92, 0x7A, 0xE5, 0x47, 0xDD, 0xDA, 0xA3, 0x7D)

// ------ Web resources, headers, deferral --------------------------------------------------------

#define DUVREL_WV2_METHODS_ICoreWebView2WebResourceRequestedEventArgs(M) \
  M(get_Request, (ICoreWebView2WebResourceRequest** request)) \
  M(get_Response, (ICoreWebView2WebResourceResponse** response)) \
  M(put_Response, (ICoreWebView2WebResourceResponse* response)) \
  M(GetDeferral, (ICoreWebView2Deferral** deferral)) \
  M(get_ResourceContext, (COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context))
DUVREL_WV2_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs, IUnknown,
                     0x453E667F, 0x12C7, 0x49D4, 0xBE, 0x6D, 0xDD, 0xBE, 0x79, 0x56, 0xF5, 0x7A)

#define DUVREL_WV2_METHODS_ICoreWebView2WebResourceRequestedEventArgs2(M) \
  M(get_RequestedSourceKind, (COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* value))
DUVREL_WV2_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs2, ICoreWebView2WebResourceRequestedEventArgs,
                     0x9C562C24, 0xB219, 0x4D7F, 0x92, 0xF6, 0xB1, 0x87, 0xFB, 0xBA, 0xDD, 0x56)

#define DUVREL_WV2_METHODS_ICoreWebView2WebResourceRequest(M) \
  M(get_Uri, (LPWSTR* uri)) \
  M(put_Uri, (LPCWSTR uri)) \
  M(get_Method, (LPWSTR* method)) \
  M(put_Method, (LPCWSTR method)) \
  M(get_Content, (IStream** content)) \
  M(put_Content, (IStream* content)) \
  M(get_Headers, (ICoreWebView2HttpRequestHeaders** headers))
DUVREL_WV2_INTERFACE(ICoreWebView2WebResourceRequest, IUnknown,
                     0x97055CD4, 0x512C, 0x4264, 0x8B, 0x5F, 0xE3, 0xF4, 0x46, 0xCE, 0xA6, 0xA5)

#define DUVREL_WV2_METHODS_ICoreWebView2WebResourceResponse(M) \
  M(get_Content, (IStream** content)) \
  M(put_Content, (IStream* content)) \
  M(get_Headers, (ICoreWebView2HttpResponseHeaders** headers)) \
  M(get_StatusCode, (int* statusCode)) \
  M(put_StatusCode, (int statusCode)) \
  M(get_ReasonPhrase, (LPWSTR* reasonPhrase)) \
  M(put_ReasonPhrase, (LPCWSTR reasonPhrase))
DUVREL_WV2_INTERFACE(ICoreWebView2WebResourceResponse, IUnknown,
                     0xAAFCC94F, 0xFA27, 0x48FD, 0x97, 0xDF, 0x83, 0x0E, 0xF7, 0x5A, 0xAE, 0xC9)

#define DUVREL_WV2_METHODS_ICoreWebView2HttpRequestHeaders(M) \
  M(GetHeader, (LPCWSTR name, LPWSTR* value)) \
  M(GetHeaders, (LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value)) \
  M(Contains, (LPCWSTR name, BOOL* value)) \
  M(SetHeader, (LPCWSTR name, LPCWSTR value)) \
  M(RemoveHeader, (LPCWSTR name)) \
  M(GetIterator, (ICoreWebView2HttpHeadersCollectionIterator** value))
DUVREL_WV2_INTERFACE(ICoreWebView2HttpRequestHeaders, IUnknown,
                     0xE86CAC0E, 0x5523, 0x465C, 0xB5, 0x36, 0x8F, 0xB9, 0xFC, 0x8C, 0x8C, 0x60)

#define DUVREL_WV2_METHODS_ICoreWebView2HttpResponseHeaders(M) \
  M(AppendHeader, (LPCWSTR name, LPCWSTR value)) \
  M(Contains, (LPCWSTR name, BOOL* value)) \
  M(GetHeader, (LPCWSTR name, LPWSTR* value)) \
  M(GetHeaders, (LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** value)) \
  M(GetIterator, (ICoreWebView2HttpHeadersCollectionIterator** value))
DUVREL_WV2_INTERFACE(ICoreWebView2HttpResponseHeaders, IUnknown,
                     0x03C5FF5A, 0x9B45, 0x4A88, 0x88, 0x1C, 0x89, 0xA9, 0xF3, 0x28, 0x61, 0x9C)

#define DUVREL_WV2_METHODS_ICoreWebView2HttpHeadersCollectionIterator(M) \
  M(GetCurrentHeader, (LPWSTR* name, LPWSTR* value)) \
  M(get_HasCurrentHeader, (BOOL* hasCurrent)) \
  M(MoveNext, (BOOL* hasNext))
DUVREL_WV2_INTERFACE(ICoreWebView2HttpHeadersCollectionIterator, IUnknown,
                     0x0702FC30, 0xF43B, 0x47BB, 0xAB, 0x52, 0xA4, 0x2C, 0xB5, 0x52, 0xAD, 0x9F)

#define DUVREL_WV2_METHODS_ICoreWebView2Deferral(M) \
  M(Complete, ())
DUVREL_WV2_INTERFACE(ICoreWebView2Deferral, IUnknown,
                     0xC10E7F7B, 0xB585, 0x46F0, 0xA6, 0x23, 0x8B, 0xEF, 0xBF, 0x3E, 0x4E, 0xE0)

// ------ Event arguments -------------------------------------------------------------------------

#define DUVREL_WV2_METHODS_ICoreWebView2WebMessageReceivedEventArgs(M) \
  M(get_Source, (LPWSTR* value)) \
  M(get_WebMessageAsJson, (LPWSTR* value)) \
  M(TryGetWebMessageAsString, (LPWSTR* value))
DUVREL_WV2_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs, IUnknown,
                     0x0F99A40C, 0xE962, 0x4207, 0x9E, 0x92, 0xE3, 0xD5, 0x42, 0xEF, 0xF8, 0x49)

#define DUVREL_WV2_METHODS_ICoreWebView2NewWindowRequestedEventArgs(M) \
  M(get_Uri, (LPWSTR* uri)) \
  M(put_NewWindow, (ICoreWebView2* newWindow)) \
  M(get_NewWindow, (ICoreWebView2** newWindow)) \
  M(put_Handled, (BOOL handled)) \
  M(get_Handled, (BOOL* handled)) \
  M(get_IsUserInitiated, (BOOL* isUserInitiated)) \
  M(GetDeferral, (ICoreWebView2Deferral** deferral)) \
  M(get_WindowFeatures, (ICoreWebView2WindowFeatures** value))
DUVREL_WV2_INTERFACE(ICoreWebView2NewWindowRequestedEventArgs, IUnknown,
                     0x34ACB11C, 0xFC37, 0x4418, 0x91, 0x32, 0xF9, 0xC2, 0x1D, 0x1E, 0xAF, 0xB9)

#define DUVREL_WV2_METHODS_ICoreWebView2NavigationStartingEventArgs(M) \
  M(get_Uri, (LPWSTR* uri)) \
  M(get_IsUserInitiated, (BOOL* isUserInitiated)) \
  M(get_IsRedirected, (BOOL* isRedirected)) \
  M(get_RequestHeaders, (ICoreWebView2HttpRequestHeaders** requestHeaders)) \
  M(get_Cancel, (BOOL* cancel)) \
  M(put_Cancel, (BOOL cancel)) \
  M(get_NavigationId, (UINT64* navigationId))
DUVREL_WV2_INTERFACE(ICoreWebView2NavigationStartingEventArgs, IUnknown,
                     0x5B495469, 0xE119, 0x438A, 0x9B, 0x18, 0x76, 0x04, 0xF2, 0x5F, 0x2E, 0x49)

#define DUVREL_WV2_METHODS_ICoreWebView2DownloadStartingEventArgs(M) \
  M(get_DownloadOperation, (ICoreWebView2DownloadOperation** downloadOperation)) \
  M(get_Cancel, (BOOL* cancel)) \
  M(put_Cancel, (BOOL cancel)) \
  M(get_ResultFilePath, (LPWSTR* resultFilePath)) \
  M(put_ResultFilePath, (LPCWSTR resultFilePath)) \
  M(get_Handled, (BOOL* handled)) \
  M(put_Handled, (BOOL handled)) \
  M(GetDeferral, (ICoreWebView2Deferral** deferral))
DUVREL_WV2_INTERFACE(ICoreWebView2DownloadStartingEventArgs, IUnknown,
                     0xE99BBE21, 0x43E9, 0x4544, 0xA7, 0x32, 0x28, 0x27, 0x64, 0xEA, 0xFA, 0x60)

#define DUVREL_WV2_METHODS_ICoreWebView2DownloadOperation(M) \
  M(reserved_add_BytesReceivedChanged, ()) \
  M(reserved_remove_BytesReceivedChanged, ()) \
  M(reserved_add_EstimatedEndTimeChanged, ()) \
  M(reserved_remove_EstimatedEndTimeChanged, ()) \
  M(reserved_add_StateChanged, ()) \
  M(reserved_remove_StateChanged, ()) \
  M(get_Uri, (LPWSTR* uri)) \
  M(reserved_get_ContentDisposition, ()) \
  M(reserved_get_MimeType, ()) \
  M(reserved_get_TotalBytesToReceive, ()) \
  M(reserved_get_BytesReceived, ()) \
  M(reserved_get_EstimatedEndTime, ()) \
  M(reserved_get_ResultFilePath, ()) \
  M(reserved_get_State, ()) \
  M(reserved_get_InterruptReason, ()) \
  M(reserved_Cancel, ()) \
  M(reserved_Pause, ()) \
  M(reserved_Resume, ()) \
  M(reserved_get_CanResume, ())
DUVREL_WV2_INTERFACE(ICoreWebView2DownloadOperation, IUnknown,
                     0x3D6B6CF2, 0xAFE1, 0x44C7, 0xA9, 0x95, 0xC6, 0x51, 0x17, 0x71, 0x43, 0x36)

#define DUVREL_WV2_METHODS_ICoreWebView2PermissionRequestedEventArgs(M) \
  M(get_Uri, (LPWSTR* uri)) \
  M(get_PermissionKind, (COREWEBVIEW2_PERMISSION_KIND* permissionKind)) \
  M(get_IsUserInitiated, (BOOL* isUserInitiated)) \
  M(get_State, (COREWEBVIEW2_PERMISSION_STATE* state)) \
  M(put_State, (COREWEBVIEW2_PERMISSION_STATE state)) \
  M(GetDeferral, (ICoreWebView2Deferral** deferral))
DUVREL_WV2_INTERFACE(ICoreWebView2PermissionRequestedEventArgs, IUnknown,
                     0x973AE2EF, 0xFF18, 0x4894, 0x8F, 0xB2, 0x3C, 0x75, 0x8F, 0x04, 0x68, 0x10)

#define DUVREL_WV2_METHODS_ICoreWebView2ContentLoadingEventArgs(M) \
  M(get_IsErrorPage, (BOOL* value)) \
  M(get_NavigationId, (UINT64* value))
DUVREL_WV2_INTERFACE(ICoreWebView2ContentLoadingEventArgs, IUnknown,
                     0x0C8A1275, 0x9B6B, 0x4901, 0x87, 0xAD, 0x70, 0xDF, 0x25, 0xBA, 0xFA, 0x6E)

#define DUVREL_WV2_METHODS_ICoreWebView2NavigationCompletedEventArgs(M) \
  M(get_IsSuccess, (BOOL* isSuccess)) \
  M(get_WebErrorStatus, (COREWEBVIEW2_WEB_ERROR_STATUS* webErrorStatus)) \
  M(get_NavigationId, (UINT64* navigationId))
DUVREL_WV2_INTERFACE(ICoreWebView2NavigationCompletedEventArgs, IUnknown,
                     0x30D68B7D, 0x20D9, 0x4752, 0xA9, 0xCA, 0xEC, 0x84, 0x48, 0xFB, 0xB5, 0xC1)

// ------ Handlers (implemented by the program): one Invoke each ----------------------------------

#define DUVREL_WV2_METHODS_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler(M) \
  M(Invoke, (HRESULT errorCode, ICoreWebView2Environment* result))
DUVREL_WV2_INTERFACE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, IUnknown,
                     0x4E8A3389, 0xC9D8, 0x4BD2, 0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D)

#define DUVREL_WV2_METHODS_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler(M) \
  M(Invoke, (HRESULT errorCode, ICoreWebView2Controller* result))
DUVREL_WV2_INTERFACE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, IUnknown,
                     0x6C4819F3, 0xC9B7, 0x4260, 0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C)

#define DUVREL_WV2_METHODS_ICoreWebView2WebResourceRequestedEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args))
DUVREL_WV2_INTERFACE(ICoreWebView2WebResourceRequestedEventHandler, IUnknown,
                     0xAB00B74C, 0x15F1, 0x4646, 0x80, 0xE8, 0xE7, 0x63, 0x41, 0xD2, 0x5D, 0x71)

#define DUVREL_WV2_METHODS_ICoreWebView2WebMessageReceivedEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args))
DUVREL_WV2_INTERFACE(ICoreWebView2WebMessageReceivedEventHandler, IUnknown,
                     0x57213F19, 0x00E6, 0x49FA, 0x8E, 0x07, 0x89, 0x8E, 0xA0, 0x1E, 0xCB, 0xD2)

#define DUVREL_WV2_METHODS_ICoreWebView2NavigationStartingEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args))
DUVREL_WV2_INTERFACE(ICoreWebView2NavigationStartingEventHandler, IUnknown,
                     0x9ADBE429, 0xF36D, 0x432B, 0x9D, 0xDC, 0xF8, 0x88, 0x1F, 0xBD, 0x76, 0xE3)

#define DUVREL_WV2_METHODS_ICoreWebView2ContentLoadingEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args))
DUVREL_WV2_INTERFACE(ICoreWebView2ContentLoadingEventHandler, IUnknown,
                     0x364471E7, 0xF2BE, 0x4910, 0xBD, 0xBA, 0xD7, 0x20, 0x77, 0xD5, 0x1C, 0x4B)

#define DUVREL_WV2_METHODS_ICoreWebView2NavigationCompletedEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args))
DUVREL_WV2_INTERFACE(ICoreWebView2NavigationCompletedEventHandler, IUnknown,
                     0xD33A35BF, 0x1C49, 0x4F98, 0x93, 0xAB, 0x00, 0x6E, 0x05, 0x33, 0xFE, 0x1C)

#define DUVREL_WV2_METHODS_ICoreWebView2NewWindowRequestedEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args))
DUVREL_WV2_INTERFACE(ICoreWebView2NewWindowRequestedEventHandler, IUnknown,
                     0xD4C185FE, 0xC81C, 0x4989, 0x97, 0xAF, 0x2D, 0x3F, 0xA7, 0xAB, 0x56, 0x51)

#define DUVREL_WV2_METHODS_ICoreWebView2DocumentTitleChangedEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, IUnknown* args))
DUVREL_WV2_INTERFACE(ICoreWebView2DocumentTitleChangedEventHandler, IUnknown,
                     0xF5F2B923, 0x953E, 0x4042, 0x9F, 0x95, 0xF3, 0xA1, 0x18, 0xE1, 0xAF, 0xD4)

#define DUVREL_WV2_METHODS_ICoreWebView2WindowCloseRequestedEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, IUnknown* args))
DUVREL_WV2_INTERFACE(ICoreWebView2WindowCloseRequestedEventHandler, IUnknown,
                     0x5C19E9E0, 0x092F, 0x486B, 0xAF, 0xFA, 0xCA, 0x82, 0x31, 0x91, 0x30, 0x39)

#define DUVREL_WV2_METHODS_ICoreWebView2DownloadStartingEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args))
DUVREL_WV2_INTERFACE(ICoreWebView2DownloadStartingEventHandler, IUnknown,
                     0xEFEDC989, 0xC396, 0x41CA, 0x83, 0xF7, 0x07, 0xF8, 0x45, 0xA5, 0x57, 0x24)

#define DUVREL_WV2_METHODS_ICoreWebView2PermissionRequestedEventHandler(M) \
  M(Invoke, (ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args))
DUVREL_WV2_INTERFACE(ICoreWebView2PermissionRequestedEventHandler, IUnknown,
                     0x15E1C6A3, 0xC72A, 0x4DF3, 0x91, 0xD7, 0xD0, 0x97, 0xFB, 0xEC, 0x6B, 0xFD)

#define DUVREL_WV2_METHODS_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler(M) \
  M(Invoke, (HRESULT errorCode, LPCWSTR result))
DUVREL_WV2_INTERFACE(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, IUnknown,
                     0xB99369F3, 0x9B11, 0x47B5, 0xBC, 0x6F, 0x8E, 0x78, 0x95, 0xFC, 0xEA, 0x17)

#define DUVREL_WV2_METHODS_ICoreWebView2ExecuteScriptCompletedHandler(M) \
  M(Invoke, (HRESULT errorCode, LPCWSTR result))
DUVREL_WV2_INTERFACE(ICoreWebView2ExecuteScriptCompletedHandler, IUnknown,
                     0x49511172, 0xCC67, 0x4BCA, 0x99, 0x23, 0x13, 0x71, 0x12, 0xF4, 0xC4, 0xCC)

}  // namespace duvrel::shell::webview2

// Every interface declared above, for code that walks them all (uuidof, tests, stand-in stubs).
#define DUVREL_WV2_INTERFACES(X) \
  X(ICoreWebView2Environment) \
  X(ICoreWebView2Environment2) \
  X(ICoreWebView2Environment3) \
  X(ICoreWebView2Environment4) \
  X(ICoreWebView2Environment5) \
  X(ICoreWebView2Environment6) \
  X(ICoreWebView2Environment7) \
  X(ICoreWebView2Environment8) \
  X(ICoreWebView2Environment9) \
  X(ICoreWebView2Environment10) \
  X(ICoreWebView2EnvironmentOptions) \
  X(ICoreWebView2EnvironmentOptions2) \
  X(ICoreWebView2EnvironmentOptions3) \
  X(ICoreWebView2EnvironmentOptions4) \
  X(ICoreWebView2EnvironmentOptions5) \
  X(ICoreWebView2EnvironmentOptions6) \
  X(ICoreWebView2EnvironmentOptions7) \
  X(ICoreWebView2EnvironmentOptions8) \
  X(ICoreWebView2CustomSchemeRegistration) \
  X(ICoreWebView2ControllerOptions) \
  X(ICoreWebView2ControllerOptions2) \
  X(ICoreWebView2ControllerOptions3) \
  X(ICoreWebView2Controller) \
  X(ICoreWebView2Controller2) \
  X(ICoreWebView2Controller3) \
  X(ICoreWebView2Controller4) \
  X(ICoreWebView2) \
  X(ICoreWebView2_2) \
  X(ICoreWebView2_3) \
  X(ICoreWebView2_4) \
  X(ICoreWebView2_5) \
  X(ICoreWebView2_6) \
  X(ICoreWebView2_7) \
  X(ICoreWebView2_8) \
  X(ICoreWebView2_9) \
  X(ICoreWebView2_10) \
  X(ICoreWebView2_11) \
  X(ICoreWebView2_12) \
  X(ICoreWebView2_13) \
  X(ICoreWebView2_14) \
  X(ICoreWebView2_15) \
  X(ICoreWebView2_16) \
  X(ICoreWebView2_17) \
  X(ICoreWebView2_18) \
  X(ICoreWebView2_19) \
  X(ICoreWebView2_20) \
  X(ICoreWebView2_21) \
  X(ICoreWebView2_22) \
  X(ICoreWebView2Profile) \
  X(ICoreWebView2Settings) \
  X(ICoreWebView2Settings2) \
  X(ICoreWebView2Settings3) \
  X(ICoreWebView2Settings4) \
  X(ICoreWebView2Settings5) \
  X(ICoreWebView2Settings6) \
  X(ICoreWebView2Settings7) \
  X(ICoreWebView2Settings8) \
  X(ICoreWebView2Settings9) \
  X(ICoreWebView2WebResourceRequestedEventArgs) \
  X(ICoreWebView2WebResourceRequestedEventArgs2) \
  X(ICoreWebView2WebResourceRequest) \
  X(ICoreWebView2WebResourceResponse) \
  X(ICoreWebView2HttpRequestHeaders) \
  X(ICoreWebView2HttpResponseHeaders) \
  X(ICoreWebView2HttpHeadersCollectionIterator) \
  X(ICoreWebView2Deferral) \
  X(ICoreWebView2WebMessageReceivedEventArgs) \
  X(ICoreWebView2NewWindowRequestedEventArgs) \
  X(ICoreWebView2NavigationStartingEventArgs) \
  X(ICoreWebView2DownloadStartingEventArgs) \
  X(ICoreWebView2DownloadOperation) \
  X(ICoreWebView2PermissionRequestedEventArgs) \
  X(ICoreWebView2ContentLoadingEventArgs) \
  X(ICoreWebView2NavigationCompletedEventArgs) \
  X(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler) \
  X(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler) \
  X(ICoreWebView2WebResourceRequestedEventHandler) \
  X(ICoreWebView2WebMessageReceivedEventHandler) \
  X(ICoreWebView2NavigationStartingEventHandler) \
  X(ICoreWebView2ContentLoadingEventHandler) \
  X(ICoreWebView2NavigationCompletedEventHandler) \
  X(ICoreWebView2NewWindowRequestedEventHandler) \
  X(ICoreWebView2DocumentTitleChangedEventHandler) \
  X(ICoreWebView2WindowCloseRequestedEventHandler) \
  X(ICoreWebView2DownloadStartingEventHandler) \
  X(ICoreWebView2PermissionRequestedEventHandler) \
  X(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler) \
  X(ICoreWebView2ExecuteScriptCompletedHandler)

// __uuidof() and IID_PPV_ARGS (hence ComPtr::As) find an interface's IID through mingw's
// __mingw_uuidof template, which lives in the global namespace.
#define DUVREL_WV2_UUIDOF(Name)                                                        \
  template <>                                                                          \
  constexpr const GUID& __mingw_uuidof<::duvrel::shell::webview2::Name>() {            \
    return ::duvrel::shell::webview2::Name::kIid;                                      \
  }                                                                                    \
  template <>                                                                          \
  constexpr const GUID& __mingw_uuidof<::duvrel::shell::webview2::Name*>() {           \
    return ::duvrel::shell::webview2::Name::kIid;                                      \
  }
DUVREL_WV2_INTERFACES(DUVREL_WV2_UUIDOF)
#undef DUVREL_WV2_UUIDOF
