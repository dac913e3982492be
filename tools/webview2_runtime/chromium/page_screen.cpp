// The page's pixels in the web view's child window, and the mouse back to the page (the keyboard:
// page_keys.cpp).
#include "chromium_engine.h"

namespace duvrel::chromium_runtime {
namespace {

// Milliseconds since this process started, for the first-paint figure.
long long process_age_ms() {
  FILETIME created{}, exited{}, kernel{}, user{}, now{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {
    return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return (ticks(now) - ticks(created)) / 10000;
}

// The system's clock in milliseconds since 1970 (under Wine the host's real-time clock), for
// timings taken on one clock with a Linux-side start.
double epoch_ms() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const long long ticks = (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr long long kUnixEpochTicks = 116444736000000000LL;  // 1970-01-01 in FILETIME ticks
  return static_cast<double>(ticks - kUnixEpochTicks) / 10000.0;
}

// Where the page's top-left corner is on the screen, for tests that click into it.
void record_position(HWND view) {
  POINT origin{0, 0};
  RECT client{};
  ClientToScreen(view, &origin);
  GetClientRect(view, &client);
  standin::record({{"event", "screen_view"},
                   {"left", origin.x},
                   {"top", origin.y},
                   {"width", client.right},
                   {"height", client.bottom}});
}

const char* button_name(MouseButton button) {
  switch (button) {
    case MouseButton::left:
      return "left";
    case MouseButton::middle:
      return "middle";
    case MouseButton::right:
      return "right";
    default:
      return "none";
  }
}

const char* event_type(MouseEventType type) {
  switch (type) {
    case MouseEventType::pressed:
      return "mousePressed";
    case MouseEventType::released:
      return "mouseReleased";
    case MouseEventType::wheel:
      return "mouseWheel";
    default:
      return "mouseMoved";
  }
}

}  // namespace

void ChromiumEngine::start_screen() {
  HWND parent = nullptr;
  RECT bounds{};
  controller_->get_ParentWindow(&parent);
  controller_->get_Bounds(&bounds);
  HRESULT error = S_OK;
  screen_ = ScreenView::create(
      parent, bounds, [this](const MouseEvent& event) { on_mouse(event); }, &error);
  if (!screen_) {
    std::fprintf(stderr, "chromium runtime: no child window for the page (0x%08lx)\n",
                 static_cast<unsigned long>(error));
    return;
  }
  record_position(screen_->hwnd());
  start_keyboard();
  COREWEBVIEW2_COLOR background{255, 255, 255, 255};
  controller_->get_DefaultBackgroundColor(&background);
  screen_->set_background(RGB(background.R, background.G, background.B));
  screen_->set_on_frame([this](HRESULT hr) {
    if (FAILED(hr)) {
      standin::record({{"event", "frame_refused"}, {"hresult", static_cast<unsigned long>(hr)}});
    } else if (repaint_pending_ && devtools_ && !devtools_->crashed(page_session_)) {
      // The first frame from the page's new renderer.
      repaint_pending_ = false;
      standin::record({{"event", "repainted"}, {"ms_since_process_start", process_age_ms()}});
    }
  });
  screen_->set_on_painted([this] {
    const SIZE size = screen_->frame_size();
    standin::record({{"event", "first_paint"},
                     {"ms_since_process_start", process_age_ms()},
                     {"epoch_ms", epoch_ms()},
                     {"frame_width", size.cx},
                     {"frame_height", size.cy}});
  });
  start_screencast();
}

void ChromiumEngine::start_screencast() {
  devtools_->send(page_session_, "Page.startScreencast", {{"format", "png"}, {"everyNthFrame", 1}});
}

// Frames are shown once the program's first document (or the error page) has painted: before
// that the window shows the program's background colour, as with WebView2's own, not the blank tab
// nor the document before its first paint.
void ChromiumEngine::on_lifecycle(const std::string& session, const Json& params) {
  if (page_painted_ || session != page_session_ || !program_document_) return;
  const std::string name = string_member(params, "name");
  if (string_member(params, "frameId") == page_target_ &&
      (name == "firstPaint" || name == "load")) {
    page_painted_ = true;
    // The frame with the first paint usually comes before the page's word of it.
    if (screen_ && !held_frame_.empty()) {
      screen_->show_frame(std::exchange(held_frame_, std::string()), FrameData::base64);
    }
  }
}

void ChromiumEngine::screen_moved() {
  if (screen_) record_position(screen_->hwnd());
}

void ChromiumEngine::on_screencast_frame(const std::string& session, const Json& params) {
  // The browser sends the next frame only after this one is acknowledged.
  devtools_->send(session, "Page.screencastFrameAck",
                  {{"sessionId", integer_member(params, "sessionId").value_or(0)}});
  if (!screen_ || session != page_session_ || !program_document_) return;
  if (!page_painted_) {
    held_frame_ = string_member(params, "data");  // the newest of the document's, until it paints
    return;
  }
  // Decoded (base64, then PNG) on the view's own thread.
  screen_->show_frame(string_member(params, "data"), FrameData::base64);
}

void ChromiumEngine::on_mouse(const MouseEvent& event) {
  if (!devtools_ || page_session_.empty() || closed_) return;
  if (zoom_by_wheel(event)) return;  // the browser's, not the page's
  Json params = {{"type", event_type(event.type)},
                 {"x", event.x},
                 {"y", event.y},
                 {"button", button_name(event.button)},
                 {"buttons", event.buttons},
                 {"clickCount", event.click_count},
                 {"modifiers", event.modifiers}};
  if (event.type == MouseEventType::pressed || event.type == MouseEventType::released) {
    standin::record({{"event", "mouse"},
                     {"type", event_type(event.type)},
                     {"x", event.x},
                     {"y", event.y},
                     {"button", button_name(event.button)},
                     {"click_count", event.click_count}});
  }
  if (event.type == MouseEventType::wheel) {
    params["deltaX"] = event.delta_x;
    params["deltaY"] = event.delta_y;
  }
  devtools_->send(page_session_, "Input.dispatchMouseEvent", std::move(params));
}

}  // namespace duvrel::chromium_runtime
