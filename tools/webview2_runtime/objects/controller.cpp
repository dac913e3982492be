#include "controller.h"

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

HRESULT ControllerOptions::get_ProfileName(LPWSTR* value) { return out_string(value, profile_name_); }
HRESULT ControllerOptions::put_ProfileName(LPCWSTR value) {
  record_call("ICoreWebView2ControllerOptions.put_ProfileName", {{"value", utf8(value)}});
  profile_name_ = value == nullptr ? L"" : value;
  return S_OK;
}
HRESULT ControllerOptions::get_IsInPrivateModeEnabled(BOOL* value) {
  return out_value(value, in_private_);
}
HRESULT ControllerOptions::put_IsInPrivateModeEnabled(BOOL value) {
  record_call("ICoreWebView2ControllerOptions.put_IsInPrivateModeEnabled", {{"value", value != FALSE}});
  in_private_ = value;
  return S_OK;
}
HRESULT ControllerOptions::get_ScriptLocale(LPWSTR* value) { return out_string(value, script_locale_); }
HRESULT ControllerOptions::put_ScriptLocale(LPCWSTR value) {
  record_call("ICoreWebView2ControllerOptions2.put_ScriptLocale", {{"value", utf8(value)}});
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
  zoom_ = value;
  return S_OK;
}
HRESULT Controller::SetBoundsAndZoomFactor(RECT bounds, double zoom) {
  record_call("ICoreWebView2Controller.SetBoundsAndZoomFactor",
              {{"bounds", rect_json(bounds)}, {"zoom", zoom}});
  bounds_ = bounds;
  zoom_ = zoom;
  engine().bounds_changed(*this);
  return S_OK;
}
HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  record_call("ICoreWebView2Controller.MoveFocus", {{"reason", static_cast<int>(reason)}});
  return S_OK;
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
  record_call("ICoreWebView2Controller2.put_DefaultBackgroundColor", {{"value", color_json(value)}});
  background_ = value;
  return S_OK;
}
HRESULT Controller::get_RasterizationScale(double* value) {
  return out_value(value, rasterization_scale_);
}
HRESULT Controller::put_RasterizationScale(double value) {
  record_call("ICoreWebView2Controller3.put_RasterizationScale", {{"value", value}});
  rasterization_scale_ = value;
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
  bounds_mode_ = value;
  return S_OK;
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
