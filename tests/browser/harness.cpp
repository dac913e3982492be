#include "harness.h"

#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "devtools/console_text.h"

namespace duvrel::browsertest {

devhost::HostOptions test_host_options() {
  devhost::HostOptions options;
  options.browser.headless = true;
  options.browser.extra_args.emplace_back("--disable-features=LocalNetworkAccessChecks");
  return options;
}

// --- Tab
// ------------------------------------------------------------------------------------------

Result<std::unique_ptr<Tab>> Tab::open(devhost::Host& host) {
  auto created = host.call("", "Target.createTarget", Json{{"url", "about:blank"}});
  if (!created) return created.error();
  const std::string target_id = devtools::string_member(*created, "targetId");
  std::optional<std::string> session;
  const bool ready = host.run_until(
      [&] {
        session = host.ready_session(target_id);
        return session.has_value();
      },
      kPatience);
  if (!ready) return make_error("the new tab was never attached");
  std::unique_ptr<Tab> tab(new Tab(host, target_id, *session));
  auto lifecycle = host.call(*session, "Page.setLifecycleEventsEnabled", Json{{"enabled", true}});
  if (!lifecycle) return lifecycle.error();
  return tab;
}

Tab::Tab(devhost::Host& host, std::string target_id, std::string session)
    : host_(host), target_id_(std::move(target_id)), session_(std::move(session)) {
  observer_ = host_.add_event_observer(
      [this, console = console_, lifecycle = lifecycle_](const devhost::Event& event) {
        if (event.method == "Page.lifecycleEvent" && event.session == session_) {
          lifecycle->push_back(event.params);
        } else if (event.method == "Runtime.consoleAPICalled" &&
                   host_.in_session_tree(event.session, session_)) {
          console->push_back(devtools::format_console_call(event.params));
        } else if (event.method == "Runtime.exceptionThrown" &&
                   host_.in_session_tree(event.session, session_)) {
          console->push_back(devtools::format_uncaught_exception(event.params));
        }
      });
}

Tab::~Tab() {
  host_.remove_event_observer(observer_);
  if (!host_.browser_running()) return;
  (void)host_.call("", "Target.closeTarget", Json{{"targetId", target_id_}});
  host_.run_until([&] { return !host_.ready_session(target_id_).has_value(); }, kPatience);
}

Result<Unit> Tab::navigate(const std::string& url) {
  lifecycle_->clear();
  auto navigated = host_.call(session_, "Page.navigate", Json{{"url", url}});
  if (!navigated) return navigated.error();
  if (const std::string failure = devtools::string_member(*navigated, "errorText");
      !failure.empty()) {
    return make_error(url + ": " + failure);
  }
  const std::string frame = devtools::string_member(*navigated, "frameId");
  const std::string loader = devtools::string_member(*navigated, "loaderId");
  const bool loaded = host_.run_until(
      [&] {
        for (const Json& e : *lifecycle_) {
          if (devtools::string_member(e, "name") == "load" &&
              devtools::string_member(e, "frameId") == frame &&
              (loader.empty() || devtools::string_member(e, "loaderId") == loader)) {
            return true;
          }
        }
        return false;
      },
      kPatience);
  if (!loaded) return make_error(url + ": no load event");
  return Unit{};
}

Result<devhost::FrameContext> Tab::wait_for_frame(std::string_view url_prefix) {
  std::optional<devhost::FrameContext> found;
  host_.run_until(
      [&] {
        for (devhost::FrameContext& f : host_.frames(session_)) {
          if (f.url.substr(0, url_prefix.size()) == url_prefix) {
            found = std::move(f);
            return true;
          }
        }
        return false;
      },
      kPatience);
  if (!found) return make_error("no frame at " + std::string(url_prefix));
  return *found;
}

Result<Json> Tab::evaluate(const std::string& expression,
                           std::optional<std::string_view> frame_url) {
  Json params{{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}};
  std::string session = session_;
  if (frame_url) {
    auto frame = wait_for_frame(*frame_url);
    if (!frame) return frame.error();
    session = frame->session;
    params["contextId"] = frame->context_id;
  }
  auto evaluated = host_.call(session, "Runtime.evaluate", std::move(params));
  if (!evaluated) return evaluated.error();
  if (const Json* details = devtools::member(*evaluated, "exceptionDetails")) {
    const Json& exception = devtools::object_member(*details, "exception");
    std::string text = devtools::string_member(exception, "description");
    if (text.empty()) text = devtools::to_wire(devtools::object_member(exception, "value"));
    if (text.empty() || text == "{}") text = devtools::string_member(*details, "text");
    return make_error("page threw: " + text);
  }
  const Json& result = devtools::object_member(*evaluated, "result");
  if (const Json* value = devtools::member(result, "value")) return *value;
  return Json();
}

Result<Unit> Tab::click(double x, double y, int click_count) {
  for (const char* type : {"mousePressed", "mouseReleased"}) {
    auto done = host_.call(session_, "Input.dispatchMouseEvent",
                           Json{{"type", type},
                                {"x", x},
                                {"y", y},
                                {"button", "left"},
                                {"buttons", std::string_view(type) == "mousePressed" ? 1 : 0},
                                {"clickCount", click_count}});
    if (!done) return done.error();
  }
  return Unit{};
}

bool Tab::wait_for_console(std::string_view text) {
  return host_.run_until(
      [&] {
        for (const std::string& line : *console_) {
          if (line.find(text) != std::string::npos) return true;
        }
        return false;
      },
      kPatience);
}

Result<Json> wait_for_truthy(Tab& tab, const std::string& expression,
                             std::optional<std::string_view> frame_url,
                             std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto value = tab.evaluate(
        "(async () => { const v = await (" + expression + "); return v ? v : false; })()",
        frame_url);
    if (!value) return value;
    if (!value->is_boolean() || value->get<bool>()) return value;
    if (std::chrono::steady_clock::now() >= deadline) {
      return make_error("never became true: " + expression);
    }
    std::this_thread::sleep_for(20ms);
  }
}

// --- BrowserSuite
// ---------------------------------------------------------------------------------

BrowserSuite::State& BrowserSuite::state() {
  static State s;
  return s;
}

void BrowserSuite::SetUpTestSuite() {
  start_suite([](const LoopbackServer&) { return std::make_unique<TestBridge>(); });
}

void BrowserSuite::start_suite(const BridgeFactory& make_bridge, devhost::HostOptions options) {
  State& s = state();
  s.server = std::make_unique<LoopbackServer>();
  s.bridge = make_bridge(*s.server);
  s.start_error.clear();
  auto host = devhost::Host::start(*s.bridge, std::move(options));
  if (host) {
    s.host = std::move(host.value());
  } else {
    s.start_error = host.error().message;
  }
}

void BrowserSuite::TearDownTestSuite() {
  State& s = state();
  s.host.reset();    // before the bridge it refers to
  s.bridge.reset();  // before the server it may refer to
  s.server.reset();
}

void BrowserSuite::SetUp() {
  ASSERT_NE(state().host, nullptr) << "browser did not start: " << state().start_error;
  ASSERT_TRUE(host().browser_running()) << "the browser has gone";
  auto opened = Tab::open(host());
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  tab_ = std::move(opened.value());
}

void BrowserSuite::TearDown() {
  tab_.reset();
  if (state().host) host().fail_next_ipc_requests(0);
  if (auto* test_bridge = dynamic_cast<TestBridge*>(state().bridge.get())) test_bridge->forget();
  if (state().server) server().forget_seen();
}

int wait_exit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace duvrel::browsertest
