#include "replay.h"

#include <psapi.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "replay_failures.h"
#include "webview2_runtime/objects/frames.h"

namespace duvrel::standin {
namespace {

// (text a script holds, the JSON it is answered with), latest first.
std::vector<std::pair<std::wstring, std::wstring>>& script_answers() {
  static std::vector<std::pair<std::wstring, std::wstring>> answers;
  return answers;
}

constexpr UINT kDefaultDeferralTimeoutMs = 5000;

struct Run {
  ComPtr<Webview> webview;
  std::map<std::string, ComPtr<Frame>> frames;  // by the scenario's frame ids
  HWND root = nullptr;  // the top-level window, kept: the host's own window may go first
  Json steps = Json::array();
  bool close_at_end = true;
  size_t next = 0;
};

// Top-level window of the web view: WM_CLOSE to the host's child window would only destroy it.
Json client_size(HWND window) {
  RECT r{};
  if (!IsWindow(window) || !GetClientRect(window, &r)) return nullptr;
  return {{"width", r.right - r.left}, {"height", r.bottom - r.top}};
}

void close_window(const Run& run) {
  HWND root = run.root;
  // The sizes at the end: the web view's window should fill the application window's client area.
  record({{"event", "wm_close"},
          {"window_exists", IsWindow(root) != FALSE},
          {"client", client_size(root)},
          {"window", window_state(root)},
          {"host_window", client_size(run.webview->host_window())}});
  if (root != nullptr) PostMessageW(root, WM_CLOSE, 0, 0);
}

void next_step(const std::shared_ptr<Run>& run);

// Ends step `index` with its outcome and moves on (once).
struct StepEnd {
  std::shared_ptr<Run> run;
  size_t index;
  std::string type;
  bool ended = false;
};

void end_step(const std::shared_ptr<StepEnd>& step, Json outcome) {
  if (step->ended) return;
  step->ended = true;
  outcome["replay"] = step->type;
  outcome["step"] = step->index;
  record(std::move(outcome));
  std::shared_ptr<Run> run = step->run;
  post([run] { next_step(run); });
}

// Finishes the step when the handlers are done: now, when no deferral was taken, else when the
// deferral completes or the wait gives up.
void finish_after_deferral(const std::shared_ptr<StepEnd>& step,
                           const std::shared_ptr<DeferralState>& deferral, UINT timeout_ms,
                           std::function<Json(const char* deferral_state)> outcome) {
  if (!deferral->taken || deferral->completed) {
    end_step(step, outcome(deferral->taken ? "completed" : "none"));
    return;
  }
  deferral->on_complete = [step, outcome] {
    if (step->ended) {
      Json late = outcome("completed");
      late["replay"] = "late_completion";
      late["step"] = step->index;
      record(std::move(late));
      return;
    }
    end_step(step, outcome("completed"));
  };
  post_after(timeout_ms, [step, outcome] { end_step(step, outcome("pending")); });
}

COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_of(const Json& value) {
  if (value.is_number_integer())
    return static_cast<COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(value.get<int>());
  static const std::pair<const char*, COREWEBVIEW2_WEB_RESOURCE_CONTEXT> kNames[] = {
      {"document", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT},
      {"stylesheet", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_STYLESHEET},
      {"image", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE},
      {"media", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA},
      {"font", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FONT},
      {"script", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT},
      {"xml_http_request", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_XML_HTTP_REQUEST},
      {"fetch", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH},
      {"other", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER},
  };
  const std::string name = value.is_string() ? value.get<std::string>() : "document";
  for (const auto& [text, context] : kNames) {
    if (name == text) return context;
  }
  return COREWEBVIEW2_WEB_RESOURCE_CONTEXT_OTHER;
}

std::uint32_t source_kind_of(const Json& value) {
  const std::string name = value.is_string() ? value.get<std::string>() : "document";
  if (name == "shared_worker") return COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER;
  if (name == "service_worker")
    return COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER;
  return COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
}

HeaderList headers_of(const Json& value) {
  HeaderList out;
  if (value.is_object()) {
    for (const auto& [name, text] : value.items())
      out.emplace_back(widen(name), widen(text.get<std::string>()));
  } else if (value.is_array()) {
    for (const Json& pair : value) {
      out.emplace_back(widen(pair.at(0).get<std::string>()), widen(pair.at(1).get<std::string>()));
    }
  }
  return out;
}

UINT timeout_of(const Json& step) {
  return step.value("deferral_timeout_ms", kDefaultDeferralTimeoutMs);
}

void web_resource_request(const std::shared_ptr<StepEnd>& end, const Json& step, Webview& webview) {
  const std::wstring uri = widen(step.at("uri").get<std::string>());
  const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context =
      context_of(step.value("context", Json("document")));
  const std::uint32_t kind = source_kind_of(step.value("source_kind", Json("document")));
  if (!webview.filters_match(uri, context, kind)) {
    // Not the host's: it would go to the network.
    end_step(
        end,
        {{"intercepted", false}, {"handlers", 0}, {"deferral", "none"}, {"response", nullptr}});
    return;
  }
  auto request = make_com<WebResourceRequest>(uri, widen(step.value("method", std::string("GET"))),
                                              headers_of(step.value("headers", Json::array())),
                                              step.value("body", std::string()));
  auto args = make_com<WebResourceRequestedArgs>(
      request, context, static_cast<COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS>(kind));
  RequestFaults faults;
  for (const Json& fault : step.value("fail", Json::array())) {
    const std::string name = fault.get<std::string>();
    if (name == "get_request") faults.get_request = true;
    if (name == "get_deferral") faults.get_deferral = true;
    if (name == "put_response") faults.put_response = 1;
    if (name == "create_response") create_response_failures() = 1;
  }
  args->set_faults(faults);
  const size_t handlers = webview.raise_web_resource_requested(args.Get());
  finish_after_deferral(end, args->deferral(), timeout_of(step),
                        [args, handlers](const char* deferral) -> Json {
                          create_response_failures() = 0;
                          return {{"intercepted", true},
                                  {"handlers", handlers},
                                  {"deferral", deferral},
                                  {"response", describe_response(args->response())}};
                        });
}

SIZE_T working_set() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)
             ? counters.WorkingSetSize
             : 0;
}

// Many requests back to back, each raised and left to the host, with nothing recorded per
// request: what the host holds afterwards shows whether a page can grow its memory.
void flood(const std::shared_ptr<StepEnd>& end, const Json& step, Webview& webview) {
  const std::wstring uri = widen(step.at("uri").get<std::string>());
  const std::wstring method = widen(step.value("method", std::string("POST")));
  const HeaderList headers = headers_of(step.value("headers", Json::array()));
  const std::string body = step.value("body", std::string());
  const long long count = step.value("count", 1000LL);
  struct Counts {
    long long taken = 0, completed = 0, responses = 0, immediate = 0;
    std::map<int, long long> statuses;
  };
  auto counts = std::make_shared<Counts>();
  const SIZE_T before = working_set();
  {
    const QuietRecord quiet;
    for (long long i = 0; i < count; ++i) {
      auto request = make_com<WebResourceRequest>(uri, method, headers, body);
      auto args = make_com<WebResourceRequestedArgs>(
          request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH,
          COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT);
      // Counted when the host completes: the response then in place (if any) is its answer. The
      // callback keeps the arguments alive until it has run.
      args->deferral()->in_complete = [counts, args] {
        ++counts->completed;
        int status = 0;
        if (ICoreWebView2WebResourceResponse* response = args->response()) {
          ++counts->responses;
          response->get_StatusCode(&status);
        }
        ++counts->statuses[status];
      };
      webview.raise_web_resource_requested(args.Get());
      if (args->deferral()->taken) {
        ++counts->taken;
      } else {
        args->deferral()->in_complete = nullptr;
        ++counts->immediate;
      }
    }
  }
  const SIZE_T after = working_set();
  Json statuses = Json::object();
  for (const auto& [status, n] : counts->statuses) statuses[std::to_string(status)] = n;
  end_step(end, {{"count", count},
                 {"deferrals_taken", counts->taken},
                 {"answered_without_deferral", counts->immediate},
                 {"completed", counts->completed},
                 {"held", counts->taken - counts->completed},
                 {"completed_with_response", counts->responses},
                 {"completed_statuses", statuses},
                 {"working_set_before", before},
                 {"working_set_after", after}});
}

std::pair<std::wstring, std::optional<std::wstring>> message_of(const Json& step) {
  if (step.contains("string")) {
    const std::string s = step.at("string").get<std::string>();
    return {widen(Json(s).dump()), widen(s)};
  }
  return {widen(step.at("json").get<std::string>()), std::nullopt};
}

Frame& frame_of(Run& run, const Json& step, const char* field) {
  const auto found = run.frames.find(step.at(field).get<std::string>());
  if (found == run.frames.end()) throw std::runtime_error("no such frame");
  return *found->second.Get();
}

// frame_created: a frame under the web view, or under `parent` (a frame made earlier).
void frame_created(const std::shared_ptr<StepEnd>& end, const Json& step, Run& run) {
  auto frame = make_com<Frame>(widen(step.value("name", std::string())));
  auto args = make_com<FrameCreatedArgs>(frame);
  run.frames[step.at("id").get<std::string>()] = frame;
  const size_t handlers = step.contains("parent")
                              ? frame_of(run, step, "parent").raise_frame_created(args.Get())
                              : run.webview->raise_frame_created(args.Get());
  end_step(end, {{"handlers", handlers},
                 {"message_handlers", frame->web_message_handlers()},
                 {"frame_created_handlers", frame->frame_created_handlers()},
                 {"destroyed_handlers", frame->destroyed_handlers()}});
}

// frame_message: a frame posts a message; the scripts run meanwhile in the frame and in the top
// document are recorded apart.
void frame_message(const std::shared_ptr<StepEnd>& end, const Json& step, Run& run) {
  Frame& frame = frame_of(run, step, "frame");
  auto [json, text] = message_of(step);
  auto args = make_com<WebMessageArgs>(widen(step.at("source").get<std::string>()), json, text);
  std::vector<std::string> in_frame, in_top;
  frame.collect_scripts(&in_frame);
  run.webview->collect_scripts(&in_top);
  const size_t handlers = frame.raise_web_message(args.Get());
  frame.collect_scripts(nullptr);
  run.webview->collect_scripts(nullptr);
  end_step(end,
           {{"handlers", handlers}, {"execute_script", in_frame}, {"top_execute_script", in_top}});
}

void frame_destroyed(const std::shared_ptr<StepEnd>& end, const Json& step, Run& run) {
  Frame& frame = frame_of(run, step, "frame");
  const size_t handlers = frame.destroy();
  end_step(end, {{"handlers", handlers},
                 {"message_handlers_left", frame.web_message_handlers()},
                 {"frame_created_handlers_left", frame.frame_created_handlers()},
                 {"destroyed_handlers_left", frame.destroyed_handlers()}});
}

void web_message(const std::shared_ptr<StepEnd>& end, const Json& step, Webview& webview) {
  auto [json, text] = message_of(step);
  auto args = make_com<WebMessageArgs>(widen(step.at("source").get<std::string>()), json, text);
  std::vector<std::string> scripts;
  webview.collect_scripts(&scripts);
  const size_t handlers = webview.raise_web_message(args.Get());
  webview.collect_scripts(nullptr);
  end_step(end, {{"handlers", handlers}, {"execute_script", scripts}});
}

// The invoke key the page scripts carry, or "" when no script has one.
std::string invoke_key_of(const Webview& webview) {
  constexpr std::wstring_view kMarker = L"const invokeKey = \"";
  for (const std::wstring& script : webview.document_scripts()) {
    const size_t at = script.find(kMarker);
    if (at == std::wstring::npos) continue;
    const size_t begin = at + kMarker.size();
    const size_t end = script.find(L'"', begin);
    if (end != std::wstring::npos) return narrow(script.substr(begin, end - begin));
  }
  return {};
}

Json with_invoke_key(const Json& step, const Webview& webview) {
  constexpr std::string_view kPlaceholder = "{{invoke_key}}";
  std::string text = step.dump();
  if (text.find(kPlaceholder) == std::string::npos) return step;
  const std::string key = invoke_key_of(webview);
  for (size_t at = text.find(kPlaceholder); at != std::string::npos;
       at = text.find(kPlaceholder, at + key.size())) {
    text.replace(at, kPlaceholder.size(), key);
  }
  return Json::parse(text);
}

void run_step(const std::shared_ptr<Run>& run, size_t index) {
  const Json step = with_invoke_key(run->steps.at(index), *run->webview.Get());
  const std::string type = step.value("type", std::string());
  auto end = std::make_shared<StepEnd>(StepEnd{run, index, type});
  // A web view the host made in place of the first one takes the steps from then on.
  // (As pointers: mingw's ComPtr has no comparison, so `!=` would compare the two as booleans.)
  if (ComPtr<Webview> now = latest_webview();
      now.Get() != nullptr && now.Get() != run->webview.Get())
    run->webview = now;
  Webview& webview = *run->webview.Get();
  if (webview.closed() && type != "wait" && type != "close_window") {
    end_step(end, {{"skipped", "web view closed"}});
    return;
  }
  if (type == "web_resource_request") {
    web_resource_request(end, step, webview);
  } else if (type == "web_message") {
    web_message(end, step, webview);
  } else if (type == "flood") {
    flood(end, step, webview);
  } else if (type == "frame_created") {
    frame_created(end, step, *run);
  } else if (type == "frame_message") {
    frame_message(end, step, *run);
  } else if (type == "frame_destroyed") {
    frame_destroyed(end, step, *run);
  } else if (type == "navigation") {
    std::optional<COREWEBVIEW2_WEB_ERROR_STATUS> failure;
    if (step.contains("fails")) {
      failure = static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(step.at("fails").get<int>());
    }
    const bool cancelled = webview.navigate_now(widen(step.at("uri").get<std::string>()),
                                                step.value("user_initiated", true), failure);
    end_step(end, {{"cancelled", cancelled}});
  } else if (type == "new_window") {
    auto args = make_com<NewWindowArgs>(widen(step.at("uri").get<std::string>()),
                                        step.value("user_initiated", true));
    const size_t handlers = webview.raise_new_window(args.Get());
    finish_after_deferral(end, args->deferral(), timeout_of(step), [args, handlers](const char* d) {
      Json out = args->outcome();
      out["handlers"] = handlers;
      out["deferral"] = d;
      return out;
    });
  } else if (type == "download") {
    auto args = make_com<DownloadStartingArgs>(
        widen(step.at("uri").get<std::string>()),
        widen(step.value("result_file_path", std::string("C:\\users\\standin\\Downloads\\file"))));
    const size_t handlers = webview.raise_download_starting(args.Get());
    finish_after_deferral(end, args->deferral(), timeout_of(step), [args, handlers](const char* d) {
      Json out = args->outcome();
      out["handlers"] = handlers;
      out["deferral"] = d;
      return out;
    });
  } else if (type == "permission") {
    auto args = make_com<PermissionArgs>(
        widen(step.at("uri").get<std::string>()),
        static_cast<COREWEBVIEW2_PERMISSION_KIND>(step.at("kind").get<int>()),
        step.value("user_initiated", true));
    const size_t handlers = webview.raise_permission(args.Get());
    finish_after_deferral(
        end, args->deferral(), timeout_of(step), [args, handlers](const char* d) -> Json {
          return {
              {"state", static_cast<int>(args->state())}, {"handlers", handlers}, {"deferral", d}};
        });
  } else if (type == "document_title") {
    webview.change_title(widen(step.at("title").get<std::string>()));
    end_step(end, Json::object());
  } else if (type == "close_request") {
    end_step(end, {{"handlers", webview.raise_window_close_requested()}});
  } else if (type == "process_failed") {
    process_failed_step(step, [end](Json outcome) { end_step(end, std::move(outcome)); });
  } else if (type == "page_hang") {
    page_hang_step(step, [end](Json outcome) { end_step(end, std::move(outcome)); });
  } else if (type == "script_answer") {
    script_answers().insert(
        script_answers().begin(),
        {widen(step.at("contains").get<std::string>()), widen(step.at("json").get<std::string>())});
    end_step(end, Json::object());
  } else if (type == "browser_process_exited") {
    browser_process_exited_step(step, [end](Json outcome) { end_step(end, std::move(outcome)); });
  } else if (type == "creation_fails") {
    creation_fails_step(step, [end](Json outcome) { end_step(end, std::move(outcome)); });
  } else if (type == "hold_navigations") {
    hold_navigations_step(step, [end](Json outcome) { end_step(end, std::move(outcome)); });
  } else if (type == "wait") {
    post_after(step.value("ms", 0u), [end] { end_step(end, Json::object()); });
  } else if (type == "close_window") {
    close_window(*run);
    end_step(end, Json::object());
  } else {
    end_step(end, {{"error", "unknown step type"}});
  }
}

void next_step(const std::shared_ptr<Run>& run) {
  if (run->next >= run->steps.size()) {
    record({{"replay", "end"}, {"steps", run->steps.size()}});
    if (run->close_at_end) close_window(*run);
    return;
  }
  const size_t index = run->next++;
  try {
    run_step(run, index);
  } catch (const std::exception& e) {
    // A malformed step ends the replay rather than the host: the test sees why.
    record({{"replay", "error"}, {"step", index}, {"error", e.what()}});
    run->next = run->steps.size();
    post([run] { next_step(run); });
  }
}

// The scenario file, or nothing when it cannot be read (recorded).
std::optional<Json> read_scenario(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Json scenario = Json::parse(text.str(), nullptr, false);
  if (!in || scenario.is_discarded() || !scenario.contains("steps") ||
      !scenario["steps"].is_array()) {
    record({{"replay", "error"}, {"error", "cannot read the scenario"}, {"path", narrow(path)}});
    return std::nullopt;
  }
  return scenario;
}

// The set-up steps the scenario begins with, armed before the first start.
bool set_up_step(const Json& step) {
  const std::string type = step.value("type", std::string());
  return type == "creation_fails" || type == "hold_navigations";
}
size_t& steps_armed_at_start() {
  static size_t count = 0;
  return count;
}

}  // namespace

std::wstring Replay::script_answer(const std::wstring& script) {
  for (const auto& [contains, json] : script_answers()) {
    if (script.find(contains) != std::wstring::npos) return json;
  }
  return L"null";
}

void Replay::arm_start() {
  const std::optional<std::wstring>& path = config().scenario_path;
  if (!path) return;
  const std::optional<Json> scenario = read_scenario(*path);
  if (!scenario) return;
  const Json& steps = (*scenario)["steps"];
  size_t& armed = steps_armed_at_start();
  while (armed < steps.size() && set_up_step(steps[armed])) {
    const size_t index = armed++;
    const std::string type = steps[index]["type"].get<std::string>();
    auto done = [index, type](Json outcome) {
      outcome["replay"] = type;
      outcome["step"] = index;
      outcome["at_start"] = true;
      record(std::move(outcome));
    };
    try {
      if (type == "creation_fails") {
        creation_fails_step(steps[index], done);
      } else {
        hold_navigations_step(steps[index], done);
      }
    } catch (const std::exception& e) {
      record({{"replay", "error"}, {"step", index}, {"error", e.what()}});
    }
  }
}

void Replay::start(ComPtr<Webview> webview) {
  const std::optional<std::wstring>& path = config().scenario_path;
  if (!path) return;
  auto run = std::make_shared<Run>();
  run->webview = std::move(webview);
  run->root = GetAncestor(run->webview->host_window(), GA_ROOT);
  if (const std::optional<Json> scenario = read_scenario(*path)) {
    run->steps = (*scenario)["steps"];
    run->close_at_end = scenario->value("close_window_at_end", true);
    run->next = steps_armed_at_start();
  }
  record({{"replay", "start"}, {"steps", run->steps.size()}, {"window", window_state(run->root)}});
  next_step(run);
}

}  // namespace duvrel::standin
