#include "webview2_runtime/chromium/screen_view.h"

#include <windowsx.h>

#include <utility>

namespace duvrel::chromium_runtime {
namespace {

constexpr const wchar_t* kClassName = kScreenViewClass;
// The decoder has a frame (or a refusal) waiting.
constexpr UINT kFrameDecoded = WM_APP + 1;

// The module this code is in: the test runtime is a DLL, and its window procedure lives there.
HINSTANCE own_module() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&own_module), &module);
  return module;
}

// Classes outlive an unloaded DLL; a class left by an earlier load of this code at another address
// is replaced, so no window of it calls into freed code.
HRESULT register_class(HINSTANCE module, WNDPROC proc) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(module, kClassName, &existing)) {
    if (existing.lpfnWndProc == proc) return S_OK;
    if (!UnregisterClassW(kClassName, module)) return HRESULT_FROM_WIN32(GetLastError());
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Redrawn whole on every resize: the background fill depends on the size.
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = module;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return HRESULT_FROM_WIN32(GetLastError());
  }
  return S_OK;
}

HRESULT last_error_or(HRESULT fallback) {
  const DWORD error = GetLastError();
  return error != 0 ? HRESULT_FROM_WIN32(error) : fallback;
}

int modifiers_of(WPARAM key_state) {
  int modifiers = 0;
  if (GetKeyState(VK_MENU) < 0) modifiers |= kModifierAlt;
  if (key_state & MK_CONTROL) modifiers |= kModifierCtrl;
  if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) modifiers |= kModifierMeta;
  if (key_state & MK_SHIFT) modifiers |= kModifierShift;
  return modifiers;
}

int buttons_of(WPARAM key_state) {
  int buttons = 0;
  if (key_state & MK_LBUTTON) buttons |= kButtonsLeft;
  if (key_state & MK_RBUTTON) buttons |= kButtonsRight;
  if (key_state & MK_MBUTTON) buttons |= kButtonsMiddle;
  return buttons;
}

// A mouse message's key state for an event the view makes itself: the keyboard as it is now and
// the buttons the view still holds.
WPARAM key_state_now(int buttons) {
  WPARAM state = 0;
  if (GetKeyState(VK_CONTROL) < 0) state |= MK_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) state |= MK_SHIFT;
  if (buttons & kButtonsLeft) state |= MK_LBUTTON;
  if (buttons & kButtonsRight) state |= MK_RBUTTON;
  if (buttons & kButtonsMiddle) state |= MK_MBUTTON;
  return state;
}

int bit_of(MouseButton button) {
  switch (button) {
    case MouseButton::left:
      return kButtonsLeft;
    case MouseButton::right:
      return kButtonsRight;
    case MouseButton::middle:
      return kButtonsMiddle;
    case MouseButton::none:
      break;
  }
  return 0;
}

MouseButton first_held(int buttons) {
  if (buttons & kButtonsLeft) return MouseButton::left;
  if (buttons & kButtonsMiddle) return MouseButton::middle;
  if (buttons & kButtonsRight) return MouseButton::right;
  return MouseButton::none;
}

}  // namespace

std::unique_ptr<ScreenView> ScreenView::create(HWND parent, RECT bounds, MouseSink sink,
                                               HRESULT* error) {
  HRESULT ignored = S_OK;
  HRESULT& hr = error != nullptr ? *error : ignored;
  hr = S_OK;
  if (!IsWindow(parent)) {
    hr = E_INVALIDARG;
    return nullptr;
  }
  HINSTANCE module = own_module();
  hr = register_class(module, window_proc);
  if (FAILED(hr)) return nullptr;

  std::unique_ptr<ScreenView> view(new ScreenView(std::move(sink)));
  SetLastError(0);
  HWND hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                              bounds.left, bounds.top, bounds.right - bounds.left,
                              bounds.bottom - bounds.top, parent, nullptr, module, view.get());
  if (hwnd == nullptr || view->hwnd() != hwnd) {
    hr = last_error_or(E_FAIL);
    return nullptr;
  }
  // The decoder's thread only posts; a message to a window that has gone is dropped.
  view->decoder_ =
      std::make_unique<FrameDecoder>([hwnd] { PostMessageW(hwnd, kFrameDecoded, 0, 0); });
  return view;
}

ScreenView::~ScreenView() {
  decoder_.reset();  // joins its thread; a decode under way finishes first
  hwnd_.reset();
}

void ScreenView::set_bounds(RECT bounds) {
  if (!hwnd_) return;
  SetWindowPos(hwnd_.get(), nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ScreenView::set_visible(bool visible) {
  if (hwnd_) ShowWindow(hwnd_.get(), visible ? SW_SHOWNA : SW_HIDE);
}

void ScreenView::set_background(COLORREF colour) {
  background_ = colour;
  if (hwnd_) InvalidateRect(hwnd_.get(), nullptr, FALSE);
}

void ScreenView::clear() {
  pixels_.clear();
  frame_width_ = 0;
  frame_height_ = 0;
  if (hwnd_) InvalidateRect(hwnd_.get(), nullptr, FALSE);
}

void ScreenView::show_frame(std::string data, FrameData kind) {
  if (decoder_) decoder_->submit(std::move(data), kind);
}

// Takes in the newest decoded frame, if the decoder has one.
void ScreenView::take_decoded() {
  if (!decoder_) return;
  FrameDecoder::Outcome outcome = decoder_->take();
  if (outcome.frame) {
    decoder_->recycle(std::exchange(pixels_, std::move(outcome.frame->pixels)));
    bits_per_pixel_ = outcome.frame->bits_per_pixel;
    frame_width_ = outcome.frame->width;
    frame_height_ = outcome.frame->height;
    if (hwnd_) InvalidateRect(hwnd_.get(), nullptr, FALSE);
  }
  // Callbacks last: one may destroy the view's frames' source, not the view.
  for (HRESULT refused : outcome.refused) {
    if (on_frame_) on_frame_(refused);
  }
  if (outcome.frame && on_frame_) on_frame_(S_OK);
}

LRESULT CALLBACK ScreenView::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<ScreenView*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self != nullptr) self->hwnd_.reset(hwnd);
  }
  auto* self = reinterpret_cast<ScreenView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCDESTROY) {
    // Destroyed with its parent, or by the destructor: either way the view no longer owns it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (self != nullptr) self->hwnd_.release();
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return self != nullptr ? self->handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT ScreenView::handle(UINT msg, WPARAM wp, LPARAM lp) {
  if (LRESULT result = 0; filter_ && filter_(hwnd_.get(), msg, wp, lp, &result)) return result;
  // Button messages: what each one reports (a click count of 0 for a release).
  struct ButtonMessage {
    UINT msg;
    MouseEventType type;
    MouseButton button;
    int click_count;
  };
  static constexpr ButtonMessage kButtons[] = {
      {WM_LBUTTONDOWN, MouseEventType::pressed, MouseButton::left, 1},
      {WM_LBUTTONDBLCLK, MouseEventType::pressed, MouseButton::left, 2},
      {WM_LBUTTONUP, MouseEventType::released, MouseButton::left, 0},
      {WM_RBUTTONDOWN, MouseEventType::pressed, MouseButton::right, 1},
      {WM_RBUTTONDBLCLK, MouseEventType::pressed, MouseButton::right, 2},
      {WM_RBUTTONUP, MouseEventType::released, MouseButton::right, 0},
      {WM_MBUTTONDOWN, MouseEventType::pressed, MouseButton::middle, 1},
      {WM_MBUTTONDBLCLK, MouseEventType::pressed, MouseButton::middle, 2},
      {WM_MBUTTONUP, MouseEventType::released, MouseButton::middle, 0},
  };
  for (const ButtonMessage& b : kButtons) {
    if (b.msg == msg) {
      on_button(b.type, b.button, b.click_count, wp, lp);
      return 0;
    }
  }
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel; erasing first would flicker
    case WM_PAINT:
      paint();
      return 0;
    case kFrameDecoded:
      take_decoded();
      return 0;
    case WM_MOUSEMOVE: {
      last_point_ = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      MouseEvent event;
      event.type = MouseEventType::moved;
      event.x = last_point_.x;
      event.y = last_point_.y;
      emit(event, wp);
      return 0;
    }
    case WM_MOUSEWHEEL:
      on_wheel(false, wp, lp);
      return 0;
    case WM_MOUSEHWHEEL:
      on_wheel(true, wp, lp);
      return 0;
    case WM_CAPTURECHANGED:
      on_capture_lost();
      return 0;
    default:
      return DefWindowProcW(hwnd_.get(), msg, wp, lp);
  }
}

void ScreenView::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_.get(), &ps);
  if (dc == nullptr) return;
  RECT client{};
  GetClientRect(hwnd_.get(), &client);
  bool drew_frame = false;
  if (has_frame()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = frame_width_;
    info.bmiHeader.biHeight = -frame_height_;  // top-down, as WIC gives the rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits_per_pixel_;
    info.bmiHeader.biCompression = BI_RGB;
    drew_frame = StretchDIBits(dc, 0, 0, frame_width_, frame_height_, 0, 0, frame_width_,
                               frame_height_, pixels_.data(), &info, DIB_RGB_COLORS, SRCCOPY) != 0;
    if (drew_frame) ExcludeClipRect(dc, 0, 0, frame_width_, frame_height_);
  }
  SetDCBrushColor(dc, background_);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  EndPaint(hwnd_.get(), &ps);

  if (drew_frame && !painted_frame_) {
    painted_frame_ = true;
    if (on_painted_) {
      auto callback = std::move(on_painted_);
      on_painted_ = nullptr;
      callback();
    }
  }
}

void ScreenView::on_button(MouseEventType type, MouseButton button, int click_count, WPARAM wp,
                           LPARAM lp) {
  last_point_ = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  MouseEvent event;
  event.type = type;
  event.x = last_point_.x;
  event.y = last_point_.y;
  event.button = button;
  if (type == MouseEventType::pressed) {
    if (GetFocus() != hwnd_.get()) SetFocus(hwnd_.get());
    held_buttons_ |= bit_of(button);
    if (GetCapture() != hwnd_.get()) SetCapture(hwnd_.get());
    last_click_count_ = click_count;
    event.click_count = click_count;
    emit(event, wp);
    return;
  }
  // A release whose press went elsewhere is not the browser's: it never saw the press.
  if ((held_buttons_ & bit_of(button)) == 0) return;
  held_buttons_ &= ~bit_of(button);
  event.click_count = last_click_count_;
  emit(event, wp);
  // The capture holds while any button is still down, so the other button's release comes here.
  if (held_buttons_ == 0 && GetCapture() == hwnd_.get()) ReleaseCapture();
}

void ScreenView::on_wheel(bool horizontal, WPARAM wp, LPARAM lp) {
  POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};  // screen coordinates for wheel messages
  ScreenToClient(hwnd_.get(), &point);
  const int delta = GET_WHEEL_DELTA_WPARAM(wp);
  MouseEvent event;
  event.type = MouseEventType::wheel;
  event.x = point.x;
  event.y = point.y;
  // Windows counts a wheel turned away from the user as positive; the browser scrolls up for
  // negative. Tilting right is positive for both.
  if (horizontal) {
    event.delta_x = delta;
  } else {
    event.delta_y = -delta;
  }
  emit(event, GET_KEYSTATE_WPARAM(wp));
}

void ScreenView::on_capture_lost() {
  // Another window took the mouse while buttons were down here: the browser hears the releases,
  // or it would go on dragging.
  for (MouseButton button : {MouseButton::left, MouseButton::middle, MouseButton::right}) {
    if ((held_buttons_ & bit_of(button)) == 0) continue;
    held_buttons_ &= ~bit_of(button);
    MouseEvent event;
    event.type = MouseEventType::released;
    event.x = last_point_.x;
    event.y = last_point_.y;
    event.button = button;
    event.click_count = last_click_count_;
    emit(event, key_state_now(held_buttons_));
  }
}

void ScreenView::emit(MouseEvent event, WPARAM key_state) {
  event.modifiers = modifiers_of(key_state);
  event.buttons = buttons_of(key_state);
  if (event.type == MouseEventType::moved) event.button = first_held(event.buttons);
  if (sink_) sink_(event);
}

}  // namespace duvrel::chromium_runtime
