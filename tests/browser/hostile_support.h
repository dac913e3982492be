// What the hostile-page suites share: their page and worker files, random canaries, and a bridge
// that hands everything to a RecordingBridge, for suites that change one part of what the
// program's bridge does.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "real_bridge_suite.h"

namespace duvrel::browsertest {

// A file of the suites' own folder (DUVREL_HOSTILE_DIR).
inline std::string hostile_file(const char* name) {
  std::ifstream in(std::filesystem::path(DUVREL_HOSTILE_DIR) / name);
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().empty()) ADD_FAILURE() << "cannot read " << DUVREL_HOSTILE_DIR << "/" << name;
  return text.str();
}

// A text nobody could guess, to see where a value went.
inline std::string random_text() {
  std::random_device device;
  return "canary-" + std::to_string(device()) + "-" + std::to_string(device());
}

class WrappedBridge : public shell::EngineBridge {
 public:
  explicit WrappedBridge(const std::string& start_address) : recording_(start_address) {}

  std::vector<std::string> page_scripts() const override { return recording_.page_scripts(); }
  shell::RequestHandling handle_request(net::Request request, net::Responder responder) override {
    return recording_.handle_request(std::move(request), std::move(responder));
  }
  std::optional<std::string> handle_message(std::string_view text,
                                            std::string_view document_url) override {
    return recording_.handle_message(text, document_url);
  }

  RecordingBridge& recording() { return recording_; }
  const RecordingBridge& recording() const { return recording_; }

 private:
  RecordingBridge recording_;
};

}  // namespace duvrel::browsertest
