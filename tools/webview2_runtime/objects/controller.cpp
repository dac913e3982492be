#include "controller.h"

#include <cmath>

namespace duvrel::standin {
namespace {

Json rect_json(const RECT& r) {
  return {{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}};
}

template <class T>
HRESULT out_value(T* out, T value) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

Json color_json(const COREWEBVIEW2_COLOR& c) {
  return {{"a", c.A}, {"r", c.R}, {"g", c.G}, {"b", c.B}};
}

// --- options ------------------------------------------------------------------------------------

HRESULT ControllerOptions::get_ProfileName(LPWSTR* value) {
  return out_string(value, profile_name_);
}
HRESULT ControllerOptions::put_ProfileName(LPCWSTR value) {
  record_call("ICoreWebView2ControllerOptions.put_ProfileName", {{"value", narrow(value)}});
  profile_name_ = value == nullptr ? L"" : value;
  return S_OK;
}
HRESULT ControllerOptions::get_IsInPrivateModeEnabled(BOOL* value) {
  return out_value(value, in_private_);
}
HRESULT ControllerOptions::put_IsInPrivateModeEnabled(BOOL value) {
  record_call("ICoreWebView2ControllerOptions.put_IsInPrivateModeEnabled",
              {{"value", value != FALSE}});
  in_private_ = value;
  return S_OK;
}
HRESULT ControllerOptions::get_ScriptLocale(LPWSTR* value) {
  return out_string(value, script_locale_);
}
HRESULT ControllerOptions::put_ScriptLocale(LPCWSTR value) {
  record_call("ICoreWebView2ControllerOptions2.put_ScriptLocale", {{"value", narrow(value)}});
  script_locale_ = value == nullptr ? L"" : value;
  return S_OK;
}
HRESULT ControllerOptions::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) {
  return out_value(value, background_);
}
HRESULT ControllerOptions::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) {
  record_call("ICoreWebView2ControllerOptions3.put_DefaultBackgroundColor",
              {{"value", color_json(value)}});
  background_ = value;
  return S_OK;
}

// --- controller ---------------------------------------------------------------------------------

Controller::Controller(HWND parent, ComPtr<Webview> webview, COREWEBVIEW2_COLOR background)
    : parent_(parent),
      webview_(std::move(webview)),
      background_(background),
      rasterization_scale_(window_scale(parent)) {
  scale_watch_ = std::make_unique<ScaleWatch>(parent, [this](double scale) {
    if (detect_scale_changes_ && !closed_) set_scale(scale);
  });
}

RECT Controller::physical_bounds() const {
  if (bounds_mode_ != COREWEBVIEW2_BOUNDS_MODE_USE_RASTERIZATION_SCALE) return bounds_;
  auto scaled = [this](LONG v) { return static_cast<LONG>(std::lround(v * rasterization_scale_)); };
  return RECT{scaled(bounds_.left), scaled(bounds_.top), scaled(bounds_.right),
              scaled(bounds_.bottom)};
}

void Controller::set_scale(double scale) {
  if (scale == rasterization_scale_) return;
  rasterization_scale_ = scale;
  engine().bounds_changed(*this);
  scale_changed_.raise(static_cast<ICoreWebView2Controller*>(this),
                       static_cast<IUnknown*>(nullptr));
}

HRESULT Controller::get_IsVisible(BOOL* value) { return out_value(value, visible_); }
HRESULT Controller::put_IsVisible(BOOL value) {
  record_call("ICoreWebView2Controller.put_IsVisible", {{"value", value != FALSE}});
  visible_ = value;
  engine().visibility_changed(*this);
  return S_OK;
}
HRESULT Controller::get_Bounds(RECT* bounds) { return out_value(bounds, bounds_); }
HRESULT Controller::put_Bounds(RECT bounds) {
  record_call("ICoreWebView2Controller.put_Bounds", {{"bounds", rect_json(bounds)}});
  bounds_ = bounds;
  engine().bounds_changed(*this);
  return S_OK;
}
HRESULT Controller::get_ZoomFactor(double* value) { return out_value(value, zoom_); }
HRESULT Controller::put_ZoomFactor(double value) {
  record_call("ICoreWebView2Controller.put_ZoomFactor", {{"value", value}});
  if (!(value > 0)) return E_INVALIDARG;
  change_zoom(value);
  return S_OK;
}
HRESULT Controller::SetBoundsAndZoomFactor(RECT bounds, double zoom) {
  record_call("ICoreWebView2Controller.SetBoundsAndZoomFactor",
              {{"bounds", rect_json(bounds)}, {"zoom", zoom}});
  if (!(zoom > 0)) return E_INVALIDARG;
  bounds_ = bounds;
  const bool zoom_changed = zoom != zoom_;
  zoom_ = zoom;
  engine().bounds_changed(*this);
  if (zoom_changed) {
    record({{"event", "zoom_factor_changed"}, {"zoom", zoom_}});
    zoom_changed_.raise(static_cast<ICoreWebView2Controller*>(this),
                        static_cast<IUnknown*>(nullptr));
  }
  return S_OK;
}
void Controller::change_zoom(double zoom) {
  if (zoom == zoom_ || closed_) return;
  zoom_ = zoom;
  engine().bounds_changed(*this);
  record({{"event", "zoom_factor_changed"}, {"zoom", zoom_}});
  zoom_changed_.raise(static_cast<ICoreWebView2Controller*>(this), static_cast<IUnknown*>(nullptr));
}
HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  record_call("ICoreWebView2Controller.MoveFocus", {{"reason", static_cast<int>(reason)}});
  if (reason != COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC &&
      reason != COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT &&
      reason != COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS) {
    return E_INVALIDARG;
  }
  if (!closed_) engine().move_focus(*this, reason);
  return S_OK;
}
void Controller::focus_changed(bool focused) {
  record({{"event", focused ? "got_focus" : "lost_focus"}});
  auto* self = static_cast<ICoreWebView2Controller*>(this);
  if (focused) {
    got_focus_.raise(self, static_cast<IUnknown*>(nullptr));
  } else {
    lost_focus_.raise(self, static_cast<IUnknown*>(nullptr));
  }
}
size_t Controller::raise_accelerator_key(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  return accelerator_key_pressed_.raise(static_cast<ICoreWebView2Controller*>(this), args);
}
HRESULT Controller::add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* h,
                                          EventRegistrationToken* token) {
  return zoom_changed_.add("ICoreWebView2Controller.add_ZoomFactorChanged", h, token);
}
HRESULT Controller::remove_ZoomFactorChanged(EventRegistrationToken token) {
  return zoom_changed_.remove("ICoreWebView2Controller.remove_ZoomFactorChanged", token);
}
HRESULT Controller::add_GotFocus(ICoreWebView2FocusChangedEventHandler* h,
                                 EventRegistrationToken* token) {
  return got_focus_.add("ICoreWebView2Controller.add_GotFocus", h, token);
}
HRESULT Controller::remove_GotFocus(EventRegistrationToken token) {
  return got_focus_.remove("ICoreWebView2Controller.remove_GotFocus", token);
}
HRESULT Controller::add_LostFocus(ICoreWebView2FocusChangedEventHandler* h,
                                  EventRegistrationToken* token) {
  return lost_focus_.add("ICoreWebView2Controller.add_LostFocus", h, token);
}
HRESULT Controller::remove_LostFocus(EventRegistrationToken token) {
  return lost_focus_.remove("ICoreWebView2Controller.remove_LostFocus", token);
}
HRESULT Controller::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                                              EventRegistrationToken* token) {
  return accelerator_key_pressed_.add("ICoreWebView2Controller.add_AcceleratorKeyPressed", h,
                                      token);
}
HRESULT Controller::remove_AcceleratorKeyPressed(EventRegistrationToken token) {
  return accelerator_key_pressed_.remove("ICoreWebView2Controller.remove_AcceleratorKeyPressed",
                                         token);
}
HRESULT Controller::get_ParentWindow(HWND* value) { return out_value(value, parent_); }
HRESULT Controller::put_ParentWindow(HWND value) {
  record_call("ICoreWebView2Controller.put_ParentWindow");
  parent_ = value;
  return S_OK;
}
HRESULT Controller::NotifyParentWindowPositionChanged() {
  record_call("ICoreWebView2Controller.NotifyParentWindowPositionChanged");
  return S_OK;
}
HRESULT Controller::Close() {
  record_call("ICoreWebView2Controller.Close", {{"again", closed_}});
  const bool again = closed_;
  closed_ = true;
  scale_watch_.reset();
  webview_->close();
  if (!again) engine().closed(*webview_.Get());
  return S_OK;
}
HRESULT Controller::get_CoreWebView2(ICoreWebView2** value) {
  record_call("ICoreWebView2Controller.get_CoreWebView2");
  if (value == nullptr) return E_POINTER;
  if (closed_) {
    *value = nullptr;
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  }
  *value = webview_.Get();
  (*value)->AddRef();
  return S_OK;
}
HRESULT Controller::get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) {
  return out_value(value, background_);
}
HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) {
  record_call("ICoreWebView2Controller2.put_DefaultBackgroundColor",
              {{"value", color_json(value)}});
  background_ = value;
  return S_OK;
}
HRESULT Controller::get_RasterizationScale(double* value) {
  return out_value(value, rasterization_scale_);
}
HRESULT Controller::put_RasterizationScale(double value) {
  record_call("ICoreWebView2Controller3.put_RasterizationScale", {{"value", value}});
  if (!(value > 0)) return E_INVALIDARG;
  set_scale(value);
  return S_OK;
}
HRESULT Controller::get_ShouldDetectMonitorScaleChanges(BOOL* value) {
  return out_value(value, detect_scale_changes_);
}
HRESULT Controller::put_ShouldDetectMonitorScaleChanges(BOOL value) {
  record_call("ICoreWebView2Controller3.put_ShouldDetectMonitorScaleChanges",
              {{"value", value != FALSE}});
  detect_scale_changes_ = value;
  return S_OK;
}
HRESULT Controller::get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* value) {
  return out_value(value, bounds_mode_);
}
HRESULT Controller::put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE value) {
  record_call("ICoreWebView2Controller3.put_BoundsMode", {{"value", static_cast<int>(value)}});
  if (value != COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS &&
      value != COREWEBVIEW2_BOUNDS_MODE_USE_RASTERIZATION_SCALE) {
    return E_INVALIDARG;
  }
  if (value == bounds_mode_) return S_OK;
  bounds_mode_ = value;
  engine().bounds_changed(*this);
  return S_OK;
}
HRESULT Controller::add_RasterizationScaleChanged(
    ICoreWebView2RasterizationScaleChangedEventHandler* handler, EventRegistrationToken* token) {
  return scale_changed_.add("ICoreWebView2Controller3.add_RasterizationScaleChanged", handler,
                            token);
}
HRESULT Controller::remove_RasterizationScaleChanged(EventRegistrationToken token) {
  return scale_changed_.remove("ICoreWebView2Controller3.remove_RasterizationScaleChanged", token);
}
HRESULT Controller::get_AllowExternalDrop(BOOL* value) {
  return out_value(value, allow_external_drop_);
}
HRESULT Controller::put_AllowExternalDrop(BOOL value) {
  record_call("ICoreWebView2Controller4.put_AllowExternalDrop", {{"value", value != FALSE}});
  allow_external_drop_ = value;
  return S_OK;
}

}  // namespace duvrel::standin
