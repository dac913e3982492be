// The controller (the web view's place in its parent window) and the controller options.
#pragma once

#include <memory>

#include "events.h"
#include "scale_watch.h"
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
  // Starts at the parent window's scale and follows its monitor's, as WebView2's does.
  Controller(HWND parent, ComPtr<Webview> webview, COREWEBVIEW2_COLOR background);

  HWND parent() const { return parent_; }
  const ComPtr<Webview>& webview() const { return webview_; }
  // The bounds in the parent's physical pixels (in COREWEBVIEW2_BOUNDS_MODE_USE_RASTERIZATION_SCALE
  // the program gives them in pixels at scale 1) and the page's device scale.
  RECT physical_bounds() const;
  double scale() const { return rasterization_scale_; }
  // The page's zoom; changed by the browser's own zoom keys as by ZoomFactor, and
  // ZoomFactorChanged raised when it changes.
  double zoom() const { return zoom_; }
  void change_zoom(double zoom);
  // The web view's window took or lost the keyboard focus: GotFocus or LostFocus.
  void focus_changed(bool focused);
  // The program's AcceleratorKeyPressed handlers, before the page sees the key.
  size_t raise_accelerator_key(ICoreWebView2AcceleratorKeyPressedEventArgs* args);

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* value) override;
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double value) override;
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoom) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* h,
                                                  EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* h,
                                         EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* h,
                                          EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
      ICoreWebView2AcceleratorKeyPressedEventHandler* h, EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override;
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
  HRESULT STDMETHODCALLTYPE
  add_RasterizationScaleChanged(ICoreWebView2RasterizationScaleChangedEventHandler* handler,
                                EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken token) override;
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
  EventList<ICoreWebView2RasterizationScaleChangedEventHandler> scale_changed_;
  EventList<ICoreWebView2ZoomFactorChangedEventHandler> zoom_changed_;
  EventList<ICoreWebView2FocusChangedEventHandler> got_focus_;
  EventList<ICoreWebView2FocusChangedEventHandler> lost_focus_;
  EventList<ICoreWebView2AcceleratorKeyPressedEventHandler> accelerator_key_pressed_;
  std::unique_ptr<ScaleWatch> scale_watch_;

  void set_scale(double scale);
};

}  // namespace duvrel::standin
