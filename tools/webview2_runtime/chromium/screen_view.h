// The web view's child window in the Chromium-backed test runtime: it shows the page's pixels as
// they arrive in screencast frames (JPEG or PNG bytes) and turns mouse input over it into events
// the runtime forwards to the browser; its keyboard, IME and focus messages go to a message filter
// first (keyboard_input.h).
//
// Everything runs on the thread that created the view (the program's UI thread), except decoding:
// frames are decoded on the view's own thread (frame_decoder.h), which enters COM itself, and the
// finished pixels come back through the view's window messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "frame_decoder.h"
#include "shell/win32/unique_handle.h"
#include "webview2_runtime/keys/key_event.h"

namespace duvrel::chromium_runtime {

// The view's window class, by which tests find the window.
inline constexpr wchar_t kScreenViewClass[] = L"DuvrelScreenView";

enum class MouseEventType { pressed, released, moved, wheel };
enum class MouseButton { none, left, middle, right };

// Modifier and button bits as the browser's input protocol counts them.
using devtools::kModifierAlt;
using devtools::kModifierCtrl;
using devtools::kModifierMeta;
using devtools::kModifierShift;
inline constexpr int kButtonsLeft = 1;
inline constexpr int kButtonsRight = 2;
inline constexpr int kButtonsMiddle = 4;

struct MouseEvent {
  MouseEventType type = MouseEventType::moved;
  int x = 0;  // client pixels of the view; negative or past the edge while a button is captured
  int y = 0;
  // The button pressed or released; for moves, the first button held (left, middle, right), so a
  // drag is a drag to the browser.
  MouseButton button = MouseButton::none;
  int click_count = 0;  // 1 for a press, 2 for a double click's second press; 0 for moves and wheel
  int modifiers = 0;    // kModifier* bits
  int buttons = 0;      // kButtons* bits held after the event
  // Wheel only: Windows' wheel units (120 a notch), signed as the browser wants them: positive
  // delta_y scrolls down, positive delta_x scrolls right.
  double delta_x = 0;
  double delta_y = 0;
};

// Called from the view's window procedure; it must not destroy the view.
using MouseSink = std::function<void(const MouseEvent&)>;
// Sees the view's messages before the view does (keyboard, IME, focus): true when it handled one,
// with the result in `*result`. It must not destroy the view.
using MessageFilter = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;

class ScreenView {
 public:
  // A visible child window of `parent` at `bounds` (the parent's client coordinates, physical
  // pixels). Null on failure, with the reason in `*error` when `error` is given.
  static std::unique_ptr<ScreenView> create(HWND parent, RECT bounds, MouseSink sink,
                                            HRESULT* error = nullptr);
  ~ScreenView();
  ScreenView(const ScreenView&) = delete;
  ScreenView& operator=(const ScreenView&) = delete;

  HWND hwnd() const { return hwnd_.get(); }
  void set_bounds(RECT bounds);
  void set_visible(bool visible);
  // Shown where the frame does not reach, and everywhere before the first frame.
  void set_background(COLORREF colour);

  // Queues a frame (JPEG or PNG bytes, or base64 text of them) to be decoded and shown 1:1 at the
  // top left. Frames show in the order given; one that has not begun decoding when a newer one
  // comes is dropped. A frame that does not decode is refused with the decoder's HRESULT and the
  // previous frame stays.
  void show_frame(std::string data, FrameData kind = FrameData::bytes);
  // Called on the view's thread for each outcome of show_frame: S_OK when a frame was taken in
  // (a dropped one has none), the HRESULT when one was refused.
  void set_on_frame(std::function<void(HRESULT)> callback) { on_frame_ = std::move(callback); }
  // Drops the frame shown: the background again (the page's process has gone).
  void clear();
  bool has_frame() const { return frame_width_ > 0; }
  SIZE frame_size() const { return {frame_width_, frame_height_}; }

  void set_message_filter(MessageFilter filter) { filter_ = std::move(filter); }

  // Called once, after the first paint that put a frame on the screen.
  void set_on_painted(std::function<void()> callback) { on_painted_ = std::move(callback); }

 private:
  explicit ScreenView(MouseSink sink) : sink_(std::move(sink)) {}
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  void paint();
  void on_button(MouseEventType type, MouseButton button, int click_count, WPARAM wp, LPARAM lp);
  void on_wheel(bool horizontal, WPARAM wp, LPARAM lp);
  void on_capture_lost();
  void emit(MouseEvent event, WPARAM wp);
  void take_decoded();

  MouseSink sink_;
  MessageFilter filter_;
  shell::unique_hwnd hwnd_;
  // As DecodedFrame has them.
  std::vector<std::uint8_t> pixels_;
  LONG frame_width_ = 0;
  LONG frame_height_ = 0;
  WORD bits_per_pixel_ = 32;
  COLORREF background_ = RGB(255, 255, 255);
  std::function<void()> on_painted_;
  std::function<void(HRESULT)> on_frame_;
  bool painted_frame_ = false;
  int held_buttons_ = 0;      // kButtons* bits of the presses this view has seen and not released
  int last_click_count_ = 1;  // the release of a double click counts 2 too
  POINT last_point_{};
  // Made with the window, and destroyed first: its thread posts to the window.
  std::unique_ptr<FrameDecoder> decoder_;
};

}  // namespace duvrel::chromium_runtime
