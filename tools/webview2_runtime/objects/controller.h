// The controller (the web view's place in its parent window) and the controller options.
#pragma once

#include "webview.h"

namespace duvrel::standin {

class ControllerOptions final : public ComObject<Stubbed<ICoreWebView2ControllerOptions3>> {
 public:
  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_ScriptLocale(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_ScriptLocale(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override;

 private:
  std::wstring profile_name_;
  BOOL in_private_ = FALSE;
  std::wstring script_locale_;
  COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
};

// The record's view of a color.
Json color_json(const COREWEBVIEW2_COLOR& color);

class Controller final : public Versioned<ICoreWebView2Controller4> {
 public:
  Controller(HWND parent, ComPtr<Webview> webview, COREWEBVIEW2_COLOR background)
      : parent_(parent), webview_(std::move(webview)), background_(background) {}

  HWND parent() const { return parent_; }
  const ComPtr<Webview>& webview() const { return webview_; }

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* value) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override;
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* value) override;
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND value) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** value) override;
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override;
  HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* value) override;
  HRESULT STDMETHODCALLTYPE put_RasterizationScale(double value) override;
  HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* value) override;
  HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE value) override;
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override;

 private:
  HWND parent_;
  ComPtr<Webview> webview_;
  COREWEBVIEW2_COLOR background_;
  BOOL visible_ = TRUE;
  RECT bounds_{};
  double zoom_ = 1.0;
  double rasterization_scale_ = 1.0;
  BOOL detect_scale_changes_ = TRUE;
  COREWEBVIEW2_BOUNDS_MODE bounds_mode_ = COREWEBVIEW2_BOUNDS_MODE_USE_RAW_PIXELS;
  BOOL allow_external_drop_ = TRUE;
  bool closed_ = false;
};

}  // namespace duvrel::standin
