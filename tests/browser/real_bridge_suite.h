// Browser tests of the program's own bridge: the development host in headless Chromium with the
// core's WebViewBridge, made like start-up makes it, except that the web view starts at the
// suite's loopback server (which stands in for the study-tools service) instead of the service.
// A recording layer keeps every request with what the bridge did with it, so tests can see what
// reached the bridge and what was answered.
//
//   class MySuite : public duvrel::browsertest::RealBridgeSuite {};
//   TEST_F(MySuite, X) { ASSERT_OK(tab().navigate(service_url("/home"))); ... }
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "shell/startup_assembly.h"
#include "shell/webview_bridge.h"

namespace duvrel::browsertest {

class RecordingBridge final : public shell::EngineBridge {
 public:
  struct Record {
    net::Request request;
    shell::RequestHandling handling = shell::RequestHandling::answered;
    std::optional<net::Response> response;  // once the bridge answered
  };
  struct Message {
    std::string text;
    std::string document_url;
    std::optional<std::string> reply;
  };

  explicit RecordingBridge(const std::string& start_address)
      : process_(shell::StartupAssembly::builtin()) {
    shell::WebViewIdentity identity =
        shell::WebViewIdentity::of(process_->manifest.windows.front());
    identity.start_address = shell::ExternalUrl{*net::Url::parse(start_address)};
    bridge_ = process_->make_bridge(std::move(identity));
  }

  std::vector<std::string> page_scripts() const override { return bridge_->page_scripts(); }

  shell::RequestHandling handle_request(net::Request request, net::Responder responder) override {
    std::size_t index = 0;
    std::uint64_t generation = 0;
    {
      std::lock_guard lock(mutex_);
      index = records_.size();
      generation = generation_;
      records_.push_back(Record{request, shell::RequestHandling::answered, std::nullopt});
    }
    auto handling = bridge_->handle_request(
        std::move(request), [this, index, generation, responder](net::Response response) {
          {
            std::lock_guard lock(mutex_);
            if (generation == generation_ && index < records_.size())
              records_[index].response = response;
          }
          responder(std::move(response));
        });
    std::lock_guard lock(mutex_);
    if (generation == generation_) records_[index].handling = handling;
    return handling;
  }

  std::optional<std::string> handle_message(std::string_view text,
                                            std::string_view document_url) override {
    std::optional<std::string> reply = bridge_->handle_message(text, document_url);
    std::lock_guard lock(mutex_);
    messages_.push_back(Message{std::string(text), std::string(document_url), reply});
    return reply;
  }

  std::vector<Record> records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }
  // The endpoint POSTs so far (pre-flights and local-origin requests left out).
  std::vector<Record> posts() const {
    std::vector<Record> out;
    for (Record& r : records()) {
      if (r.request.method == "POST" && r.request.url.starts_with("http://ipc."))
        out.push_back(std::move(r));
    }
    return out;
  }
  std::vector<Message> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  void forget() {
    std::lock_guard lock(mutex_);
    records_.clear();
    messages_.clear();
    ++generation_;
  }

  const shell::StartupAssembly& process() const { return *process_; }
  shell::WebViewBridge& bridge() { return *bridge_; }

 private:
  std::unique_ptr<const shell::StartupAssembly> process_;
  std::unique_ptr<shell::WebViewBridge> bridge_;
  mutable std::mutex mutex_;
  std::vector<Record> records_;
  std::vector<Message> messages_;
  std::uint64_t generation_ = 0;  // answers for records already forgotten are not kept
};

class RealBridgeSuite : public BrowserSuite {
 public:
  static void SetUpTestSuite() {
    start_suite([](const LoopbackServer& server) {
      return std::make_unique<RecordingBridge>(server.url("127.0.0.1", "/home"));
    });
  }

 protected:
  void TearDown() override {
    BrowserSuite::TearDown();
    bridge().forget();
  }

  static RecordingBridge& bridge() { return bridge_as<RecordingBridge>(); }

  // An address of the stand-in service (the web view's start origin).
  static std::string service_url(std::string_view path) { return server().url("127.0.0.1", path); }
  static std::string service_origin() { return server().url("127.0.0.1", ""); }

  // Pumps the host until `done` holds.
  static bool wait_until(const std::function<bool()>& done) {
    return host().run_until(done, kPatience);
  }
  // Pumps the host for a while, for things that must not happen.
  static void settle(std::chrono::milliseconds how_long) {
    host().run_until([] { return false; }, how_long);
  }
};

}  // namespace duvrel::browsertest
