// Feeds arbitrary posted messages to the message channel. Besides the sanitizers' checks it
// asserts that every answer is one of the two script forms (a console error or a runCallback
// call) and that only a wrong invoke key leaves a message unanswered.
//
// The first input byte picks the posting document's URL; the rest is the message. Inputs that
// are valid JSON objects are the interesting ones, so the seeds and dictionary give the fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/message_channel.h"
#include "bridge/page_names.h"
#include "bridge/permission_set.h"
#include "bridge/plugin_registry.h"

namespace {

using namespace duvrel;

constexpr std::string_view kKey = "k3Y.a0b1c2d3e4f5g6h7";

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stdout, "invariant broken: %s: %s\n", what, detail.c_str());
  std::fflush(stdout);
  std::abort();
}

struct Bridge {
  bridge::PermissionSet permissions = bridge::make_permission_set();
  bridge::PluginRegistry plugins = bridge::make_builtin_plugins({"", "", ""});
  bridge::WebViewContext webview;
  Bridge() {
    webview.window_label = "main";
    webview.webview_label = "main";
    permissions.allowed["plugin:window|title"] = {
        bridge::Grant{bridge::LocalContext{}, {*bridge::Glob::compile("ma*")}, {}}};
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A wrong invoke key writes a line through the C stream `stderr`; send those lines nowhere.
  // The sanitizers and libFuzzer keep writing to the real standard error.
  if (FILE* null = std::fopen("/dev/null", "w")) stderr = null;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bridge* b = new Bridge;
  if (size == 0) return 0;
  static const char* const kDocuments[] = {"https://app.duvrelstudy.com/home",
                                           "http://duvrel.localhost/index.html",
                                           "http://ipc.localhost/", "about:blank", "not a url"};
  const std::string_view document = kDocuments[data[0] % 5];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const bridge::BridgeState state{kKey, b->permissions, b->plugins};
  // Small cap so that the JSON.parse form and its cap are both reached with short inputs.
  const std::size_t cap = data[0] & 0x80 ? 64 : bridge::kMaxEscapedLiteral;
  std::optional<std::string> script =
      bridge::handle_page_message(text, document, b->webview, state, cap);

  Result<bridge::InvokeRequest> parsed = bridge::parse_page_message(text, document);
  if (!script) {
    if (!parsed || parsed->invoke_key == kKey) fail("unanswered message", std::string(text));
    return 0;
  }
  const bool console = script->starts_with("console.error(\"");
  const bool callback = script->starts_with("window.__DUVREL_INTERNALS__.runCallback(");
  if (!console && !callback) fail("unexpected script", *script);
  if (console == static_cast<bool>(parsed)) fail("console error for a valid message", *script);
  if (script->back() != ')') fail("unterminated script", *script);
  return 0;
}
