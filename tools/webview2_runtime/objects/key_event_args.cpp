#include "key_event_args.h"

namespace duvrel::standin {

HRESULT AcceleratorKeyArgs::get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) {
  if (kind == nullptr) return E_POINTER;
  *kind = kind_;
  return S_OK;
}
HRESULT AcceleratorKeyArgs::get_VirtualKey(UINT* key) {
  if (key == nullptr) return E_POINTER;
  *key = virtual_key_;
  return S_OK;
}
HRESULT AcceleratorKeyArgs::get_KeyEventLParam(INT* lparam) {
  if (lparam == nullptr) return E_POINTER;
  *lparam = static_cast<INT>(lparam_);
  return S_OK;
}
// The key message's lParam, field by field.
HRESULT AcceleratorKeyArgs::get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) {
  if (status == nullptr) return E_POINTER;
  const auto bits = static_cast<UINT32>(lparam_);
  status->RepeatCount = bits & 0xFFFF;
  status->ScanCode = (bits >> 16) & 0xFF;
  status->IsExtendedKey = (bits >> 24) & 1;
  status->IsMenuKeyDown = (bits >> 29) & 1;
  status->WasKeyDown = (bits >> 30) & 1;
  status->IsKeyReleased = (bits >> 31) & 1;
  return S_OK;
}
HRESULT AcceleratorKeyArgs::get_Handled(BOOL* handled) {
  if (handled == nullptr) return E_POINTER;
  *handled = handled_;
  return S_OK;
}
HRESULT AcceleratorKeyArgs::put_Handled(BOOL handled) {
  record_call("ICoreWebView2AcceleratorKeyPressedEventArgs.put_Handled",
              {{"value", handled != FALSE}, {"virtual_key", virtual_key_}});
  handled_ = handled;
  return S_OK;
}
HRESULT AcceleratorKeyArgs::get_IsBrowserAcceleratorKeyEnabled(BOOL* value) {
  if (value == nullptr) return E_POINTER;
  *value = browser_keys_;
  return S_OK;
}
HRESULT AcceleratorKeyArgs::put_IsBrowserAcceleratorKeyEnabled(BOOL value) {
  record_call("ICoreWebView2AcceleratorKeyPressedEventArgs2.put_IsBrowserAcceleratorKeyEnabled",
              {{"value", value != FALSE}, {"virtual_key", virtual_key_}});
  browser_keys_ = value;
  return S_OK;
}

}  // namespace duvrel::standin
