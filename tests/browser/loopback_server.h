// A small HTTP/1.1 server on 127.0.0.1 (ephemeral port), standing in for the study-tools service
// in browser tests. It serves the pages it was given under any host name (so 127.0.0.1 and
// localhost reach it as two sites) and records what was asked for. Each connection carries one
// request and is closed after the answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace duvrel::browsertest {

class LoopbackServer {
 public:
  struct Page {
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra response headers
  };
  struct Seen {
    std::string method;
    std::string target;  // path and query
    std::string host;    // the Host header
    std::string head;    // the request line and every header, as received
  };

  LoopbackServer();  // listens at once; aborts the test run when it cannot
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // `path` is matched against the request target without its query.
  void serve(const std::string& path, Page page);
  void serve_html(const std::string& path, std::string html) {
    serve(path, Page{"text/html; charset=utf-8", std::move(html), {}});
  }

  std::uint16_t port() const { return port_; }
  // "http://<host>:<port><path>"
  std::string url(std::string_view host, std::string_view path) const;

  std::vector<Seen> seen() const;
  void forget_seen();

 private:
  void run();
  void answer(int connection);

  int listener_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Page> pages_;
  std::vector<Seen> seen_;
  std::thread thread_;
  std::vector<std::thread> connections_;  // touched by the accepting thread only
};

}  // namespace duvrel::browsertest
