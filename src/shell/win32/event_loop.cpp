#include "shell/win32/event_loop.h"

#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "common/fatal.h"
#include "shell/shell_constants.h"
#include "shell/win32/main_window.h"
#include "shell/win32/text.h"

namespace duvrel::shell {
namespace {

// Static initialisers of the program run on its main thread, before wWinMain.
const DWORD g_main_thread_id = GetCurrentThreadId();

constexpr UINT kRunPostedWork = WM_APP + 1;

// The hand-over point between other threads and the loop. Never destroyed: a worker may still post
// while the process is ending.
struct PostQueue {
  std::mutex mutex;
  HWND target = nullptr;  // the running loop's message window; null when there is none
  bool wake_posted = false;
  std::deque<std::function<void()>> work;
};

PostQueue& post_queue() {
  static auto* queue = new PostQueue;
  return *queue;
}

void open_post_queue(HWND target) {
  std::lock_guard lock(post_queue().mutex);
  post_queue().target = target;
  post_queue().wake_posted = false;
}

// Closes the queue if it still leads to `target` (the loop that is ending).
void close_post_queue(HWND target) {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(post_queue().mutex);
    if (post_queue().target != target) return;
    post_queue().target = nullptr;
    dropped.swap(post_queue().work);
  }
  // Destroyed outside the lock: a captured object's destructor may post again.
}

void run_posted_work() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(post_queue().mutex);
    post_queue().wake_posted = false;
    batch.swap(post_queue().work);
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      fatal(e.what());
    } catch (...) {
      fatal("unknown exception in work posted to the main thread");
    }
  }
}

}  // namespace

bool post_to_main(std::function<void()> work) {
  PostQueue& q = post_queue();
  std::lock_guard lock(q.mutex);
  if (q.target == nullptr) return false;
  q.work.push_back(std::move(work));
  // One wake-up message covers everything queued before it is handled. If posting fails (a full
  // message queue), the work stays queued and the next post tries again.
  if (!q.wake_posted && PostMessageW(q.target, kRunPostedWork, 0, 0)) q.wake_posted = true;
  return true;
}

Result<std::unique_ptr<EventLoop>> EventLoop::create() {
  if (GetCurrentThreadId() != g_main_thread_id) fatal(kLoopOffMainThread);
  const DpiAwarenessStep step = make_process_dpi_aware();
  std::unique_ptr<EventLoop> loop(new EventLoop(step));

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = message_window_proc;
  wc.hInstance = instance;
  wc.lpszClassName = kMessageWindowClassName;
  RegisterClassExW(&wc);  // a second loop in the same process finds the class registered
  loop->message_window_.reset(CreateWindowExW(0, kMessageWindowClassName, L"", 0, 0, 0, 0, 0,
                                              HWND_MESSAGE, nullptr, instance, loop.get()));
  if (!loop->message_window_) {
    return make_error(std::string(kRuntimeErrorPrefix) +
                      "cannot create the event loop's window: " + os_error_text(GetLastError()));
  }
  open_post_queue(loop->message_window_.get());
  return loop;
}

EventLoop::EventLoop(DpiAwarenessStep step) : dpi_step_(step) {}

EventLoop::~EventLoop() {
  close_post_queue(message_window_.get());
  // Windows first (their destruction must not call back into a half-destroyed loop), then the
  // message window.
  for (auto& w : windows_) w->forget_destroyed_callback();
  windows_.clear();
  message_window_.reset();
}

LRESULT CALLBACK EventLoop::message_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kRunPostedWork) {
    run_posted_work();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void EventLoop::add_window(std::unique_ptr<MainWindow> window) {
  MainWindow* raw = window.get();
  raw->set_destroyed_callback([this, raw] { on_window_destroyed(raw); });
  windows_.push_back(std::move(window));
}

void EventLoop::on_window_destroyed(MainWindow* window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() == window) {
      windows_.erase(it);
      break;
    }
  }
  if (windows_.empty()) request_exit(std::nullopt);
}

void EventLoop::request_exit(std::optional<int> code) {
  RunEvent event(RunEventKind::exit_requested, code);
  if (on_event_) on_event_(event);
  if (event.exit_prevented()) return;
  exit_code_ = code.value_or(0);
  PostQuitMessage(*exit_code_);
}

int EventLoop::run(const std::function<void()>& on_start, RunEventHandler on_event) {
  on_event_ = std::move(on_event);
  if (on_start) on_start();
  {
    RunEvent ready(RunEventKind::ready);
    if (on_event_) on_event_(ready);
  }
  // No timed waits: the loop sleeps in GetMessageW, so it needs no timer thread to wake it. It
  // ends at WM_QUIT, which request_exit posts once an exit goes unprevented.
  MSG msg{};
  for (;;) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) break;
    if (got == -1) {
      fatal(std::string(kRuntimeErrorPrefix) +
            "GetMessageW failed: " + os_error_text(GetLastError()));
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // A WM_QUIT this loop did not post (PostQuitMessage elsewhere) ends it as well, with its code.
  if (!exit_code_) exit_code_ = static_cast<int>(msg.wParam);
  {
    RunEvent exit(RunEventKind::exit, exit_code_);
    if (on_event_) on_event_(exit);
  }
  close_post_queue(message_window_.get());
  for (auto& w : windows_) w->forget_destroyed_callback();
  windows_.clear();
  message_window_.reset();
  return *exit_code_;
}

}  // namespace duvrel::shell
