// Watches for the program's task dialogs while a test runs it, reads what they say and answers
// them by button text, as a user would click: one answer per dialog, in the order they appear.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace duvrel::test {

struct SeenDialog {
  std::wstring title;
  bool owned_by_main_window = false;
  std::wstring text;  // every control's text, one a line
  bool answered = false;
  bool closed_unanswered = false;  // it went before the test clicked anything
};

class DialogAnswerer {
 public:
  // `answers`: the button to click on each dialog in turn ("" leaves that one alone); each click
  // comes `delay` after its dialog appeared.
  explicit DialogAnswerer(std::vector<std::wstring> answers,
                          std::chrono::milliseconds delay = std::chrono::milliseconds(300))
      : answers_(std::move(answers)), delay_(delay), thread_([this] { watch(); }) {}
  ~DialogAnswerer() {
    stop_ = true;
    thread_.join();
  }
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  std::vector<SeenDialog> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // The most dialogs that were open at one moment.
  int most_at_once() const { return most_at_once_; }

 private:
  struct Open {
    HWND window;
    size_t index;
    std::chrono::steady_clock::time_point since;
  };

  static std::wstring text_of(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return text;
  }

  static BOOL CALLBACK collect(HWND window, LPARAM out) {
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    if (std::wstring(cls) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    HWND owner = GetWindow(window, GW_OWNER);
    wchar_t owner_class[64] = {};
    if (owner != nullptr) GetClassNameW(owner, owner_class, 64);
    // The program's: owned by its window, or its unowned start-up dialog.
    if (std::wstring(owner_class) == L"DuvrelWindow" ||
        (owner == nullptr && text_of(window) == L"Error")) {
      reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
    }
    return TRUE;
  }

  static BOOL CALLBACK append_text(HWND control, LPARAM out) {
    *reinterpret_cast<std::wstring*>(out) += text_of(control) + L"\n";
    return TRUE;
  }

  static BOOL CALLBACK find_button(HWND control, LPARAM data) {
    auto* wanted = reinterpret_cast<std::pair<std::wstring, HWND>*>(data);
    wchar_t cls[64] = {};
    GetClassNameW(control, cls, 64);
    std::wstring label = text_of(control);
    std::erase(label, L'&');  // the access key's mark
    if (std::wstring(cls) == L"Button" && label == wanted->first) {
      wanted->second = control;
      return FALSE;
    }
    return TRUE;
  }

  void watch() {
    std::vector<Open> open;
    std::set<HWND> known;
    while (!stop_) {
      std::vector<HWND> now;
      EnumWindows(collect, reinterpret_cast<LPARAM>(&now));
      most_at_once_ = std::max(most_at_once_.load(), static_cast<int>(now.size()));
      std::lock_guard lock(mutex_);
      // Gone ones: closed by the program unless answered.
      std::erase_if(open, [&](const Open& o) {
        if (IsWindow(o.window) && IsWindowVisible(o.window)) return false;
        if (!seen_[o.index].answered) seen_[o.index].closed_unanswered = true;
        known.erase(o.window);
        return true;
      });
      for (HWND window : now) {
        if (!known.insert(window).second) continue;
        SeenDialog dialog;
        dialog.title = text_of(window);
        dialog.owned_by_main_window = GetWindow(window, GW_OWNER) != nullptr;
        EnumChildWindows(window, append_text, reinterpret_cast<LPARAM>(&dialog.text));
        seen_.push_back(dialog);
        open.push_back({window, seen_.size() - 1, std::chrono::steady_clock::now()});
      }
      for (const Open& o : open) {
        SeenDialog& dialog = seen_[o.index];
        if (dialog.answered || std::chrono::steady_clock::now() - o.since < delay_) continue;
        if (o.index >= answers_.size() || answers_[o.index].empty()) continue;
        std::pair<std::wstring, HWND> wanted{answers_[o.index], nullptr};
        EnumChildWindows(o.window, find_button, reinterpret_cast<LPARAM>(&wanted));
        if (wanted.second == nullptr) continue;
        // What a click on the button sends its dialog.
        PostMessageW(o.window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(wanted.second), BN_CLICKED),
                     reinterpret_cast<LPARAM>(wanted.second));
        dialog.answered = true;
      }
      Sleep(50);
    }
  }

  std::vector<std::wstring> answers_;
  std::chrono::milliseconds delay_;
  mutable std::mutex mutex_;
  std::vector<SeenDialog> seen_;
  std::atomic<int> most_at_once_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace duvrel::test
