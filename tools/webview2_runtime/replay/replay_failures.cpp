#include "replay_failures.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace duvrel::standin {
namespace {

ComPtr<Webview>& latest() {
  static ComPtr<Webview> webview;
  return webview;
}

struct Hang {
  bool hung = false;
  std::vector<std::function<void()>> held;
};
Hang& hang() {
  static Hang state;
  return state;
}

constexpr std::pair<const char*, COREWEBVIEW2_PROCESS_FAILED_KIND> kKinds[] = {
    {"browser_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED},
    {"render_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED},
    {"render_unresponsive", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE},
    {"frame_render_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED},
    {"utility_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED},
    {"sandbox_helper_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED},
    {"gpu_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED},
    {"ppapi_plugin_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED},
    {"ppapi_broker_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED},
    {"unknown_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED},
};

constexpr std::pair<const char*, COREWEBVIEW2_PROCESS_FAILED_REASON> kReasons[] = {
    {"unexpected", COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED},
    {"unresponsive", COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE},
    {"terminated", COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED},
    {"crashed", COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED},
    {"launch_failed", COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED},
    {"out_of_memory", COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY},
    {"profile_deleted", COREWEBVIEW2_PROCESS_FAILED_REASON_PROFILE_DELETED},
    {"normal_exit", COREWEBVIEW2_PROCESS_FAILED_REASON_NORMAL_EXIT},
    {"abnormal_exit", COREWEBVIEW2_PROCESS_FAILED_REASON_ABNORMAL_EXIT},
    {"integrity_failure", COREWEBVIEW2_PROCESS_FAILED_REASON_INTEGRITY_FAILURE},
};

template <class Enum, size_t N>
Enum named(const Json& value, const std::pair<const char*, Enum> (&names)[N], Enum fallback) {
  if (value.is_number_integer()) return static_cast<Enum>(value.get<int>());
  if (!value.is_string()) return fallback;
  for (const auto& [name, e] : names) {
    if (value.get<std::string>() == name) return e;
  }
  throw std::invalid_argument("unknown name: " + value.get<std::string>());
}

ProcessFailure failure_of(const Json& step) {
  ProcessFailure f;
  f.kind = named(step.at("kind"), kKinds, COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED);
  f.reason = named(step.value("reason", Json("unexpected")), kReasons,
                   COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED);
  f.exit_code = step.value("exit_code", 1);
  f.process_description = widen(step.value("description", std::string()));
  f.module_path = widen(step.value("module", std::string()));
  for (const Json& frame : step.value("frames", Json::array())) {
    f.frames.push_back({widen(frame.value("name", std::string())),
                        widen(frame.value("source", std::string())), frame.value("id", 0u),
                        COREWEBVIEW2_FRAME_KIND_IFRAME});
  }
  return f;
}

struct Raising {
  ProcessFailure failure;
  int left = 1;
  UINT interval_ms = 0;
  int raised = 0;
  size_t first_handlers = 0;
  std::function<void(Json)> done;
};

void raise_next(const std::shared_ptr<Raising>& r) {
  ComPtr<Webview> webview = latest_webview();
  if (!webview || webview->closed()) {
    r->done(
        {{"raised", r->raised}, {"handlers", r->first_handlers}, {"stopped", "web view closed"}});
    return;
  }
  const size_t handlers = webview->raise_process_failed(r->failure);
  if (r->raised++ == 0) r->first_handlers = handlers;
  if (r->failure.kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
    // The browser process is gone with every web view of the environment: its exit is told last.
    ComPtr<ICoreWebView2Environment> environment;
    {
      QuietRecord quiet;
      webview->get_Environment(&environment);
    }
    post([environment] {
      raise_browser_process_exited(environment.Get(), COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED,
                                   GetCurrentProcessId());
    });
  }
  HWND root = GetAncestor(webview->host_window(), GA_ROOT);
  if (--r->left <= 0) {
    // After the host's own posted work for this failure has run.
    post([r, root] {
      r->done(
          {{"raised", r->raised}, {"handlers", r->first_handlers}, {"window", window_state(root)}});
    });
    return;
  }
  post_after(r->interval_ms, [r] { raise_next(r); });
}

int& navigations_to_hold() {
  static int count = 0;
  return count;
}

std::optional<CreationFailure>& armed(bool controller) {
  static std::optional<CreationFailure> environment, controller_creation;
  return controller ? controller_creation : environment;
}

}  // namespace

ComPtr<Webview> latest_webview() { return latest(); }
void set_latest_webview(ComPtr<Webview> webview) { latest() = std::move(webview); }

bool page_hung() { return hang().hung; }
void hold_until_answering(std::function<void()> answer) {
  record({{"event", "script_held"}});
  hang().held.push_back(std::move(answer));
}

Json window_state(HWND window) {
  WINDOWPLACEMENT placement{sizeof placement};
  RECT r{};
  if (!IsWindow(window) || !GetWindowRect(window, &r) || !GetWindowPlacement(window, &placement)) {
    return nullptr;
  }
  return {{"rect", {r.left, r.top, r.right, r.bottom}}, {"show", placement.showCmd}};
}

void process_failed_step(const Json& step, std::function<void(Json)> done) {
  auto r = std::make_shared<Raising>();
  r->failure = failure_of(step);
  r->left = step.value("repeat", 1);
  r->interval_ms = step.value("interval_ms", 1000u);
  r->done = std::move(done);
  post_after(step.value("delay_ms", 0u), [r] { raise_next(r); });
}

void page_hang_step(const Json& step, std::function<void(Json)> done) {
  Hang& h = hang();
  h.hung = step.at("hung").get<bool>();
  size_t released = 0;
  if (!h.hung) {
    std::vector<std::function<void()>> held = std::move(h.held);
    h.held.clear();
    released = held.size();
    for (auto& answer : held) post(std::move(answer));
  }
  done({{"released", released}});
}

void browser_process_exited_step(const Json& step, std::function<void(Json)> done) {
  const std::string kind = step.value("kind", std::string("failed"));
  if (kind != "failed" && kind != "normal") throw std::invalid_argument("unknown kind: " + kind);
  ComPtr<Webview> webview = latest_webview();
  ComPtr<ICoreWebView2Environment> environment;
  if (webview) {
    QuietRecord quiet;
    webview->get_Environment(&environment);
  }
  const size_t handlers =
      raise_browser_process_exited(environment.Get(),
                                   kind == "normal" ? COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL
                                                    : COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED,
                                   GetCurrentProcessId());
  // After the host's own posted work for it has run.
  post([done, handlers] { done({{"handlers", handlers}}); });
}

void creation_fails_step(const Json& step, std::function<void(Json)> done) {
  const std::string during = step.at("during").get<std::string>();
  if (during != "environment" && during != "controller") {
    throw std::invalid_argument("unknown creation: " + during);
  }
  CreationFailure failure;
  const Json& code = step.at("hresult");
  failure.hresult =
      static_cast<HRESULT>(code.is_string() ? std::stoul(code.get<std::string>(), nullptr, 16)
                                            : code.get<unsigned long>());
  failure.browser_exited = step.value("browser_exited", false);
  armed(during == "controller") = failure;
  done({{"armed", during}});
}

std::optional<CreationFailure> take_creation_failure(bool controller) {
  return std::exchange(armed(controller), std::nullopt);
}

void hold_navigations_step(const Json& step, std::function<void(Json)> done) {
  navigations_to_hold() = step.value("count", 1);
  done({{"held", navigations_to_hold()}});
}

bool take_held_navigation() {
  if (navigations_to_hold() <= 0) return false;
  --navigations_to_hold();
  record({{"event", "navigation_held"}});
  return true;
}

}  // namespace duvrel::standin
