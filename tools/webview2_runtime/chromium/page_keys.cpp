// The keyboard to the page, the focus, and the browser's own keys. WebView2 decides in its host,
// before the page sees a key: an accelerator key goes to the program's AcceleratorKeyPressed
// first (handled, it stops there), then to the browser's commands the settings allow (reload;
// zoom, which also needs zoom control), and only then to the page. So a page cannot keep those
// keys for itself with preventDefault, here as there.
#include "chromium_engine.h"
#include "runtime_config.h"
#include "webview2_runtime/keys/browser_keys.h"
#include "webview2_runtime/objects/key_event_args.h"

namespace duvrel::chromium_runtime {
namespace {

using devtools::BrowserCommand;
using standin::record;

const char* command_name(BrowserCommand command) {
  switch (command) {
    case BrowserCommand::reload:
      return "reload";
    case BrowserCommand::reload_ignoring_cache:
      return "reload_ignoring_cache";
    case BrowserCommand::zoom_in:
      return "zoom_in";
    case BrowserCommand::zoom_out:
      return "zoom_out";
    case BrowserCommand::zoom_reset:
      return "zoom_reset";
    case BrowserCommand::none:
      break;
  }
  return "none";
}

COREWEBVIEW2_KEY_EVENT_KIND event_kind(const KeyStroke& stroke) {
  if (stroke.down) {
    return stroke.system ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN
                         : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
  }
  return stroke.system ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP
                       : COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP;
}

// Focuses the page's first (or last) element in sequential focus order: positive tabindex values
// first, in their order, then the rest in document order. The top document only (not into frames
// or shadow trees): an approximation of the browser's own order for MoveFocus' next and previous.
std::string focus_edge_script(bool first) {
  return std::string(R"((() => {
  const all = [...document.querySelectorAll(
      'a[href],area[href],button,input,select,textarea,iframe,summary,[tabindex],[contenteditable]')]
    .filter(e => e.tabIndex >= 0 && !e.disabled && e.type !== 'hidden' &&
                 e.getClientRects().length > 0);
  const order = all.filter(e => e.tabIndex > 0).sort((a, b) => a.tabIndex - b.tabIndex)
    .concat(all.filter(e => e.tabIndex === 0));
  const target = order[)") +
         (first ? "0" : "order.length - 1") + R"(];
  if (target) target.focus();
})())";
}

}  // namespace

void ChromiumEngine::start_keyboard() {
  if (!screen_) return;
  KeyboardSinks sinks;
  sinks.key = [this](const KeyStroke& stroke) { return on_key(stroke); };
  sinks.character = [this](const std::string& text, const devtools::WindowsKey& key, bool system) {
    on_character(text, key, system);
  };
  sinks.insert_text = [this](const std::string& text) { on_insert_text(text); };
  sinks.focus = [this](bool focused) { on_focus(focused); };
  keyboard_ = std::make_unique<KeyboardInput>(std::move(sinks));
  screen_->set_message_filter([this](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    return keyboard_ && keyboard_->handle(hwnd, msg, wp, lp, result);
  });
}

bool ChromiumEngine::zoom_control() const {
  if (const auto forced = runtime_config().zoom_control) return *forced;
  return webview_ && webview_->settings_object().zoom_control_enabled();
}

bool ChromiumEngine::browser_accelerators() const {
  if (const auto forced = runtime_config().browser_accelerators) return *forced;
  return webview_ && webview_->settings_object().browser_accelerator_keys_enabled();
}

bool ChromiumEngine::on_key(const KeyStroke& stroke) {
  if (!devtools_ || page_session_.empty() || closed_ || !controller_) return false;
  if (devtools::is_accelerator_key(stroke.key)) {
    auto args = standin::make_com<standin::AcceleratorKeyArgs>(
        event_kind(stroke), stroke.key.virtual_key, stroke.lparam, browser_accelerators());
    controller_->raise_accelerator_key(args.Get());
    if (closed_) return true;  // a handler closed the web view
    if (args->handled()) {
      record({{"event", "key_handled"}, {"virtual_key", stroke.key.virtual_key}});
      return true;
    }
    const BrowserCommand command = stroke.down && args->browser_keys()
                                       ? devtools::browser_command(stroke.key)
                                       : BrowserCommand::none;
    if (command != BrowserCommand::none &&
        (!devtools::is_zoom_command(command) || zoom_control())) {
      record({{"event", "browser_key"}, {"command", command_name(command)}});
      switch (command) {
        case BrowserCommand::reload:
        case BrowserCommand::reload_ignoring_cache:
          devtools_->send(page_session_, "Page.reload",
                          {{"ignoreCache", command == BrowserCommand::reload_ignoring_cache}});
          break;
        case BrowserCommand::zoom_in:
          controller_->change_zoom(devtools::step_zoom_factor(controller_->zoom(), 1));
          break;
        case BrowserCommand::zoom_out:
          controller_->change_zoom(devtools::step_zoom_factor(controller_->zoom(), -1));
          break;
        default:
          controller_->change_zoom(1.0);
          break;
      }
      return true;
    }
  }
  const devtools::KeyFields fields = devtools::key_fields(stroke.key);
  devtools_->send(page_session_, "Input.dispatchKeyEvent",
                  devtools::key_event_params(stroke.down ? devtools::KeyEventType::raw_key_down
                                                         : devtools::KeyEventType::key_up,
                                             fields, {}, stroke.system));
  return false;
}

void ChromiumEngine::on_character(const std::string& text, const devtools::WindowsKey& key,
                                  bool system) {
  if (!devtools_ || page_session_.empty() || closed_) return;
  // As Windows' own browser sends it: the character's code where a key down has its virtual key.
  devtools::KeyFields fields;
  fields.key = text;
  fields.code = std::string(devtools::dom_code(key.scan_code, key.extended));
  fields.windows_virtual_key_code = static_cast<int>(key.virtual_key);
  fields.modifiers = key.modifiers;
  fields.auto_repeat = key.auto_repeat;
  devtools_->send(
      page_session_, "Input.dispatchKeyEvent",
      devtools::key_event_params(devtools::KeyEventType::character, fields, text, system));
}

void ChromiumEngine::on_insert_text(const std::string& text) {
  if (!devtools_ || page_session_.empty() || closed_) return;
  record({{"event", "insert_text"}, {"text", text}});
  devtools_->send(page_session_, "Input.insertText", {{"text", text}});
}

void ChromiumEngine::on_focus(bool focused) {
  if (closed_ || !controller_) return;
  // The page is told as a focused browser window would tell it (focus and blur, hasFocus()).
  if (devtools_ && !page_session_.empty()) {
    devtools_->send(page_session_, "Emulation.setFocusEmulationEnabled", {{"enabled", focused}});
  }
  controller_->focus_changed(focused);
}

void ChromiumEngine::move_focus(Controller& controller, COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
  if (&controller != controller_.Get() || !screen_) return;
  if (GetFocus() != screen_->hwnd()) SetFocus(screen_->hwnd());
  if (reason == COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC || !devtools_ || page_session_.empty())
    return;
  devtools_->send(
      page_session_, "Runtime.evaluate",
      {{"expression", focus_edge_script(reason == COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT)}});
}

bool ChromiumEngine::zoom_by_wheel(const MouseEvent& event) {
  if (event.type != MouseEventType::wheel || (event.modifiers & kModifierCtrl) == 0 ||
      !zoom_control() || !controller_ || event.delta_y == 0) {
    return false;
  }
  // The wheel turned away from the user (negative here) zooms in, a notch a step.
  const int steps = event.delta_y < 0 ? 1 : -1;
  record({{"event", "browser_wheel"}, {"command", steps > 0 ? "zoom_in" : "zoom_out"}});
  controller_->change_zoom(devtools::step_zoom_factor(controller_->zoom(), steps));
  return true;
}

}  // namespace duvrel::chromium_runtime
