#include "test_bridge.h"

#include <chrono>

#include <nlohmann/json.hpp>

namespace duvrel::browsertest {
namespace {

using Json = nlohmann::ordered_json;

std::string path_of(const std::string& url) {
  const std::size_t scheme_end = url.find("://");
  const std::size_t start = url.find('/', scheme_end == std::string::npos ? 0 : scheme_end + 3);
  if (start == std::string::npos) return "/";
  return url.substr(start, url.find_first_of("?#", start) - start);
}

net::Response text_response(std::uint16_t status, std::string_view type, std::string_view body) {
  net::Response r;
  r.status = status;
  r.headers.append("Content-Type", std::string(type));
  r.headers.append("Access-Control-Allow-Origin", "*");
  r.headers.append("Access-Control-Expose-Headers", "X-Duvrel-Test-Reply");
  r.body.assign(body.begin(), body.end());
  return r;
}

}  // namespace

std::string echo_json(const net::Request& request) {
  Json headers = Json::array();
  for (const auto& [name, value] : request.headers) headers.push_back(Json::array({name, value}));
  return Json{{"method", request.method},
              {"url", request.url},
              {"headers", headers},
              {"body", request.body}}
      .dump(-1, ' ', false, Json::error_handler_t::replace);
}

TestBridge::TestBridge() = default;

TestBridge::~TestBridge() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& t : threads) t.join();
}

std::vector<std::string> TestBridge::page_scripts() const {
  return {
      "window.__duvrelTestOrder = ['bridge-1'];\n"
      "window.__duvrelTestEntry = {\n"
      "  postMessage: typeof (window.chrome && window.chrome.webview &&\n"
      "                      window.chrome.webview.postMessage),\n"
      "  binding: typeof window.__duvrelEngineMessage,\n"
      "};\n",
      "window.__duvrelTestOrder.push('bridge-2');\n",
  };
}

shell::RequestHandling TestBridge::handle_request(net::Request request, net::Responder responder) {
  const std::string url = request.url;
  const std::string path = path_of(url);
  const std::string method = request.method;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }

  if (method == "OPTIONS") {
    net::Response r = text_response(200, "text/plain", "");
    r.headers.append("Access-Control-Allow-Headers", "*");
    r.headers.append("Access-Control-Allow-Methods", "*");
    responder(std::move(r));
    return shell::RequestHandling::answered;
  }

  if (url.starts_with("http://duvrel.")) {
    std::optional<std::string> page;
    {
      std::lock_guard lock(mutex_);
      if (const auto it = local_pages_.find(path); it != local_pages_.end()) page = it->second;
    }
    answer_later(std::move(responder),
                 page ? text_response(200, "text/html; charset=utf-8", *page)
                      : text_response(404, "text/plain", "no such local page"),
                 0);
    return shell::RequestHandling::answered;
  }

  if (path == "/sync") {
    net::Response r = text_response(200, "application/json", echo_json(request));
    r.headers.append("X-Duvrel-Test-Reply", "sync");
    responder(std::move(r));
  } else if (path == "/async") {
    net::Response r = text_response(200, "application/json", echo_json(request));
    r.headers.append("X-Duvrel-Test-Reply", "async");
    answer_later(std::move(responder), std::move(r), 30);
  } else if (path == "/hold") {
    return shell::RequestHandling::no_answer;
  } else if (path == "/late") {
    std::lock_guard lock(mutex_);
    late_ = std::move(responder);
  } else if (path == "/drop") {
    // Claims an answer and then drops the responder: a bridge fault the host must survive.
  } else if (path == "/bad-status") {
    responder(text_response(0, "text/plain", "impossible"));
  } else if (path == "/bytes") {
    net::Response r = text_response(200, "application/octet-stream", "");
    for (int b = 0; b < 256; ++b) r.body.push_back(static_cast<std::uint8_t>(b));
    responder(std::move(r));
  } else {
    responder(text_response(404, "text/plain", "no such route"));
  }
  return shell::RequestHandling::answered;
}

std::optional<std::string> TestBridge::handle_message(std::string_view text,
                                                      std::string_view document_url) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(Message{std::string(text), std::string(document_url)});
  }
  if (text == "no-reply") return std::nullopt;
  const std::string record = Json{{"text", text}, {"url", document_url}}.dump(
      -1, ' ', false, Json::error_handler_t::replace);
  return "window.__duvrelTestReply = " + record + ";";
}

void TestBridge::serve_local(const std::string& path, std::string html) {
  std::lock_guard lock(mutex_);
  local_pages_[path] = std::move(html);
}

std::vector<net::Request> TestBridge::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<TestBridge::Message> TestBridge::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void TestBridge::forget() {
  std::optional<net::Responder> late;
  {
    std::lock_guard lock(mutex_);
    requests_.clear();
    messages_.clear();
    late.swap(late_);
  }
}

bool TestBridge::answer_late() {
  std::optional<net::Responder> late;
  {
    std::lock_guard lock(mutex_);
    late.swap(late_);
  }
  if (!late) return false;
  answer_later(std::move(*late), text_response(200, "text/plain", "late"), 0);
  return true;
}

void TestBridge::answer_later(net::Responder responder, net::Response response, int delay_ms) {
  std::lock_guard lock(mutex_);
  threads_.emplace_back(
      [responder = std::move(responder), response = std::move(response), delay_ms]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        responder(std::move(response));
      });
}

}  // namespace duvrel::browsertest
