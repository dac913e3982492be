#include "devhost/host.h"

#include <atomic>
#include <utility>

#include "assets/local_scheme.h"
#include "devtools/console_text.h"
#include "devtools/fetch.h"
#include "devtools/message_entry.h"

namespace duvrel::devhost {

using devtools::array_member;
using devtools::bool_member;
using devtools::integer_member;
using devtools::member;
using devtools::object_member;
using devtools::string_member;

namespace {

// The bridge's endpoint scheme. Both schemes reach the bridge as http://<scheme>.<anything>,
// which is also the form of the engine's request filter (a port after the host still matches).
constexpr std::string_view kEndpointScheme = "ipc";

std::string intercept_prefix(std::string_view scheme) {
  return "http://" + std::string(scheme) + ".";
}

Json auto_attach_params() {
  return Json{{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}};
}

// The targets that hold documents; workers and the browser's own UI only need to be let run.
bool holds_documents(std::string_view type) { return type == "page" || type == "iframe"; }

// Shared by every copy of one request's responder: the answer crosses to the loop thread once,
// and a responder dropped uncalled is reported there too.
class AnswerSlot {
 public:
  AnswerSlot(std::shared_ptr<Mailbox> mailbox, std::function<void(net::Response)> on_answer,
             std::function<void()> on_dropped)
      : mailbox_(std::move(mailbox)),
        on_answer_(std::move(on_answer)),
        on_dropped_(std::move(on_dropped)) {}
  ~AnswerSlot() {
    if (!used_.load()) mailbox_->post(std::move(on_dropped_));
  }
  AnswerSlot(const AnswerSlot&) = delete;
  AnswerSlot& operator=(const AnswerSlot&) = delete;

  void answer(net::Response response) {
    if (used_.exchange(true)) return;  // exactly once: later calls are ignored
    mailbox_->post([deliver = on_answer_, response = std::move(response)]() mutable {
      deliver(std::move(response));
    });
  }

 private:
  std::shared_ptr<Mailbox> mailbox_;
  std::function<void(net::Response)> on_answer_;
  std::function<void()> on_dropped_;
  std::atomic<bool> used_{false};
};

}  // namespace

Result<std::unique_ptr<Host>> Host::start(shell::EngineBridge& bridge, HostOptions options) {
  const bool headless = options.browser.headless;
  auto client = DevToolsClient::launch(options.browser);
  if (!client) return client.error();
  std::unique_ptr<Host> host(
      new Host(bridge, std::move(client.value()), std::move(options.served_origin), headless));

  // Interception first, so no request of a page can slip past it.
  Json patterns = Json::array();
  for (std::string_view scheme : {kEndpointScheme, assets::kLocalScheme}) {
    patterns.push_back(Json{{"urlPattern", intercept_prefix(scheme) + "*"}});
  }
  if (host->served_) patterns.push_back(Json{{"urlPattern", host->served_->origin + "/*"}});
  auto fetch =
      host->call("", "Fetch.enable", Json{{"patterns", patterns}}, options.startup_timeout);
  if (!fetch) {
    std::string message = "browser did not start: " + fetch.error().message;
    if (!headless) message += " (could it open a window on the display? --browser-log shows why)";
    return make_error(std::move(message));
  }
  if (options.download_folder) {
    auto downloads =
        host->call("", "Browser.setDownloadBehavior",
                   Json{{"behavior", "allow"}, {"downloadPath", options.download_folder->string()}},
                   options.startup_timeout);
    if (!downloads) return make_error("downloads: " + downloads.error().message);
  }
  // Renderers that end are told (Target.targetCrashed) only with target discovery on.
  auto discover = host->call("", "Target.setDiscoverTargets", Json{{"discover", true}},
                             options.startup_timeout);
  if (!discover) return discover.error();
  auto attach =
      host->call("", "Target.setAutoAttach", auto_attach_params(), options.startup_timeout);
  if (!attach) return attach.error();
  return host;
}

Host::Host(shell::EngineBridge& bridge, std::unique_ptr<DevToolsClient> client,
           std::optional<ServedOrigin> served, bool headless)
    : bridge_(bridge),
      client_(std::move(client)),
      served_(std::move(served)),
      answers_dialogs_(headless) {
  document_scripts_.emplace_back(devtools::message_entry_script());
  for (std::string& script : bridge_.page_scripts()) document_scripts_.push_back(std::move(script));
  client_->set_event_handler([this](const Event& event) { on_event(event); });
}

Host::~Host() {
  // Posted tasks refer to this host: none may run once it is going.
  client_->mailbox()->close();
  client_.reset();
}

bool Host::pump(std::chrono::milliseconds wait) { return client_->pump(wait); }

bool Host::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !client_->connected()) return false;
    client_->pump(left);
  }
  return true;
}

std::int64_t Host::send(std::string_view session, std::string_view method, Json params,
                        DevToolsClient::ReplyHandler on_reply) {
  return client_->send(session, method, std::move(params), std::move(on_reply));
}

Result<Json> Host::call(std::string_view session, std::string_view method, Json params,
                        std::chrono::milliseconds timeout) {
  return client_->call(session, method, std::move(params), timeout);
}

int Host::add_event_observer(EventObserver observer) {
  const int id = next_observer_id_++;
  observers_.emplace(id, std::make_shared<EventObserver>(std::move(observer)));
  return id;
}

void Host::remove_event_observer(int id) { observers_.erase(id); }

std::optional<std::string> Host::ready_session(std::string_view target_id) const {
  return targets_.ready_session(target_id);
}

std::optional<std::string> Host::first_page_session() const {
  return targets_.first_page_session();
}

std::vector<FrameContext> Host::frames(std::string_view root_session) const {
  std::vector<FrameContext> found;
  std::vector<std::string> queue{std::string(root_session)};
  while (!queue.empty()) {
    const std::string current = std::move(queue.back());
    queue.pop_back();
    if (!targets_.contains(current)) continue;
    for (const auto& [context, frame] : frames_.contexts(current)) {
      found.push_back(FrameContext{current, context, frame, frames_.url_of(frame)});
    }
    for (std::string& child : targets_.children(current)) queue.push_back(std::move(child));
  }
  return found;
}

bool Host::in_session_tree(std::string_view session, std::string_view root) const {
  return targets_.in_tree(session, root);
}

Result<Host::FirstPage> Host::open_first_page(const std::string& url,
                                              std::chrono::milliseconds timeout) {
  if (!run_until([this] { return first_page_session().has_value(); }, timeout)) {
    return make_error("the browser opened no page");
  }
  FirstPage page;
  page.session = *first_page_session();
  page.target_id = targets_.find(page.session)->target_id;
  auto navigated = call(page.session, "Page.navigate", Json{{"url", url}}, timeout);
  if (!navigated) return navigated.error();
  page.load_error = string_member(*navigated, "errorText");
  return page;
}

void Host::on_event(const Event& event) {
  const std::string& m = event.method;
  const Json& p = event.params;
  if (m == "Fetch.requestPaused" && targets_.refused_session(event.session)) {
    send(event.session, "Fetch.failRequest",
         Json{{"requestId", string_member(p, "requestId")}, {"errorReason", "BlockedByClient"}});
  } else if (m == "Fetch.requestPaused") {
    on_request_paused(p);
  } else if (m == "Target.attachedToTarget") {
    on_attached(event.session, p);
  } else if (m == "Target.detachedFromTarget") {
    targets_.detach(string_member(p, "sessionId"));
    frames_.forget_session(string_member(p, "sessionId"));
  } else if (m == "Page.javascriptDialogOpening" && answers_dialogs_) {
    // Alerts are taken as read and questions declined, so the page goes on (a headed browser
    // shows the dialog in the app window instead).
    const bool accept = string_member(p, "type") == "alert";
    send(event.session, "Page.handleJavaScriptDialog", Json{{"accept", accept}});
    if (console_sink_)
      console_sink_(ConsoleMessage{event.session, devtools::format_dialog_answer(p, accept)});
  } else if (m == "Runtime.bindingCalled") {
    on_binding_called(event.session, p);
  } else if (m == "Runtime.consoleAPICalled" || m == "Runtime.exceptionThrown") {
    if (console_sink_) {
      console_sink_(ConsoleMessage{event.session, m == "Runtime.consoleAPICalled"
                                                      ? devtools::format_console_call(p)
                                                      : devtools::format_uncaught_exception(p)});
    }
  } else if (targets_.contains(event.session)) {
    frames_.on_event(event.session, m, p);
    // A new top document: requests held for the old one's documents end as failed.
    if (m == "Page.frameNavigated" && member(object_member(p, "frame"), "parentId") == nullptr) {
      bridge_.release_held_requests();
    }
  }

  if (observers_.empty()) return;
  std::vector<std::shared_ptr<EventObserver>> current;
  current.reserve(observers_.size());
  for (const auto& [id, observer] : observers_) current.push_back(observer);
  for (const auto& observer : current) (*observer)(event);
}

void Host::on_attached(const std::string& parent, const Json& params) {
  const std::string session = string_member(params, "sessionId");
  const Json& info = object_member(params, "targetInfo");
  if (session.empty()) return;
  // A page with an opener is a new window that a page asked for. It waits for us, and it may
  // hold up its opener's renderer until it runs, so it is let run, with every request it makes
  // failed, and closed at once.
  if (string_member(info, "type") == "page" && !string_member(info, "openerId").empty()) {
    targets_.refuse(string_member(info, "targetId"), session);
    send(session, "Fetch.enable", Json{{"patterns", Json::array({Json{{"urlPattern", "*"}}})}});
    send(session, "Runtime.runIfWaitingForDebugger");
    send("", "Target.closeTarget", Json{{"targetId", string_member(info, "targetId")}});
    return;
  }
  const std::string type = string_member(info, "type");
  targets_.attach(session, parent, string_member(info, "targetId"), type);

  if (holds_documents(type)) {
    send(session, "Page.enable");
    send(session, "Page.getFrameTree", Json::object(), [this, session](const Json& reply) {
      // The reply is newer than every event before it on this session, so it may overwrite.
      if (targets_.contains(session)) {
        frames_.on_frame_tree(object_member(object_member(reply, "result"), "frameTree"));
      }
    });
    send(session, "Runtime.enable");
    for (const std::string& script : document_scripts_) {
      send(session, "Page.addScriptToEvaluateOnNewDocument", Json{{"source", script}});
    }
    send(session, "Runtime.addBinding", Json{{"name", devtools::kMessageBinding}});
    // Frames of other sites live in targets of their own, attached (paused) below this one.
    send(session, "Target.setAutoAttach", auto_attach_params());
  }
  // Every attached target waits for this, whatever its type.
  send(session, "Runtime.runIfWaitingForDebugger", Json::object(),
       [this, session](const Json&) { targets_.mark_ready(session); });
}

void Host::on_binding_called(const std::string& session, const Json& params) {
  if (string_member(params, "name") != devtools::kMessageBinding) return;
  // Like the program, the bridge reads text messages only (anything else is posted as JSON).
  const std::optional<devtools::PostedMessage> posted =
      devtools::read_posted_message(string_member(params, "payload"));
  if (!posted || !posted->is_text) return;
  const std::optional<std::int64_t> context = integer_member(params, "executionContextId");
  if (!context || !targets_.contains(session)) return;
  const std::optional<std::string> frame = frames_.frame_of(session, *context);
  if (!frame) return;
  const std::string url = frames_.url_of(*frame);
  // A document we cannot name (an initial empty document, say) has nothing to post from.
  if (url.empty()) return;

  const std::optional<std::string> reply = bridge_.handle_message(posted->body, url);
  if (reply) {
    send(session, "Runtime.evaluate", Json{{"expression", *reply}, {"contextId", *context}});
  }
}

void Host::on_request_paused(const Json& params) {
  const std::string request_id = string_member(params, "requestId");
  const Json& request = object_member(params, "request");
  if (targets_.refused_target(string_member(params, "frameId"))) {
    fail_request(request_id);  // a refused window's document
    return;
  }
  const std::string url = string_member(request, "url");
  const bool endpoint = url.starts_with(intercept_prefix(kEndpointScheme));
  const bool served = served_ && url.starts_with(served_->origin + "/");
  if (!endpoint && !served && !url.starts_with(intercept_prefix(assets::kLocalScheme))) {
    continue_request(request_id);
    return;
  }
  if (endpoint && ipc_failures_left_ > 0) {
    --ipc_failures_left_;
    fail_request(request_id);
    return;
  }

  net::Request r = devtools::paused_request(params);
  if (served) {
    awaiting_answer_.insert(request_id);
    fulfill(request_id, served_->answer(r));
    return;
  }

  auto slot = std::make_shared<AnswerSlot>(
      client_->mailbox(),
      [this, request_id](net::Response response) { fulfill(request_id, std::move(response)); },
      [this, request_id] { answer_dropped(request_id); });
  net::Responder responder = [slot](net::Response response) { slot->answer(std::move(response)); };
  slot.reset();
  const shell::RequestHandling handling =
      bridge_.handle_request(std::move(r), std::move(responder));
  // A held request is neither continued nor failed here: the bridge ends it as failed when it
  // holds too many or the top document navigates, or the browser drops it with its tab.
  if (handling == shell::RequestHandling::answered) awaiting_answer_.insert(request_id);
}

void Host::fulfill(const std::string& request_id, net::Response response) {
  awaiting_answer_.erase(request_id);
  if (response.failed) {
    fail_request(request_id);
    return;
  }
  Json params = devtools::fulfil_params(request_id, response);
  send("", "Fetch.fulfillRequest", std::move(params), [this, request_id](const Json& reply) {
    // An answer the browser refuses (a status or header it cannot carry) must not leave the page
    // waiting forever. When the tab is already gone this fails too, harmlessly.
    if (member(reply, "error") != nullptr) fail_request(request_id);
  });
}

void Host::answer_dropped(const std::string& request_id) {
  // Only a request the bridge promised to answer: a held one stays held.
  if (awaiting_answer_.erase(request_id) != 0) fail_request(request_id);
}

void Host::fail_request(const std::string& request_id) {
  send("", "Fetch.failRequest", Json{{"requestId", request_id}, {"errorReason", "Failed"}});
}

void Host::continue_request(const std::string& request_id) {
  send("", "Fetch.continueRequest", Json{{"requestId", request_id}});
}

}  // namespace duvrel::devhost
