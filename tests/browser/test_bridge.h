// A bridge for testing the development host itself: page scripts that leave traces, requests
// answered by URL path (now, later from another thread, never), messages answered by a script
// that records what arrived. Everything it receives is recorded for the test to inspect.
//
// Routes (any host under http://ipc.*; OPTIONS anywhere gets a permissive pre-flight answer):
//   /sync    JSON echo of the request, answered before handle_request returns
//   /async   the same echo, answered 30 ms later from another thread
//   /hold    no answer, ever
//   /late    kept until the test calls answer_late()
//   /drop    claims it will answer, then drops its responder uncalled
//   /bad-status  answered with status 0, which no engine can deliver
//   /bytes   every byte value 0..255 as application/octet-stream
// Under http://duvrel.*: the pages given to serve_local(), answered from another thread; 404
// otherwise.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/http.h"
#include "shell/engine_bridge.h"

namespace duvrel::browsertest {

class TestBridge final : public shell::EngineBridge {
 public:
  struct Message {
    std::string text;
    std::string document_url;
  };

  TestBridge();
  ~TestBridge() override;  // waits for its answering threads

  // The default scripts: the first sets window.__duvrelTestOrder = ["bridge-1"] and records in
  // window.__duvrelTestEntry what the page's message entry and the raw binding global look like
  // at that moment; the second appends "bridge-2".
  std::vector<std::string> page_scripts() const override;
  shell::RequestHandling handle_request(net::Request request, net::Responder responder) override;
  // Records the message; unless the text is "no-reply", answers with a script that sets
  // window.__duvrelTestReply = {text, url} in the posting document.
  std::optional<std::string> handle_message(std::string_view text,
                                            std::string_view document_url) override;

  void serve_local(const std::string& path, std::string html);

  std::vector<net::Request> requests() const;
  std::vector<Message> messages() const;
  void forget();  // the records and any late responder

  // Answers the request held by /late, from a new thread. False when none is held.
  bool answer_late();

 private:
  void answer_later(net::Responder responder, net::Response response, int delay_ms);

  mutable std::mutex mutex_;
  std::vector<net::Request> requests_;
  std::vector<Message> messages_;
  std::map<std::string, std::string> local_pages_;
  std::optional<net::Responder> late_;
  std::vector<std::thread> threads_;
};

// The JSON echo that /sync and /async answer with: {"method", "url", "headers": [[name, value]...],
// "body": [bytes...]}.
std::string echo_json(const net::Request& request);

}  // namespace duvrel::browsertest
