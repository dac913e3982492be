// The arguments of AcceleratorKeyPressed: the key message as the web view's window got it.
#pragma once

#include "stubs.h"

namespace duvrel::standin {

class AcceleratorKeyArgs final
    : public ComObject<Stubbed<ICoreWebView2AcceleratorKeyPressedEventArgs2>> {
 public:
  // `browser_keys`: whether the browser's own commands (reload, zoom) may take the key, as the
  // settings say; a handler may change it for this key.
  AcceleratorKeyArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtual_key, LPARAM lparam,
                     bool browser_keys)
      : kind_(kind), virtual_key_(virtual_key), lparam_(lparam), browser_keys_(browser_keys) {}
  bool handled() const { return handled_ != FALSE; }
  bool browser_keys() const { return browser_keys_ != FALSE; }

  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override;
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override;
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) override;
  HRESULT STDMETHODCALLTYPE
  get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) override;
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override;
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override;
  HRESULT STDMETHODCALLTYPE get_IsBrowserAcceleratorKeyEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsBrowserAcceleratorKeyEnabled(BOOL value) override;

 private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT virtual_key_;
  LPARAM lparam_;
  BOOL browser_keys_;
  BOOL handled_ = FALSE;
};

}  // namespace duvrel::standin
