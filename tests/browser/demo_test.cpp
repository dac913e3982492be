// The demo that scripts/run.sh shows: the repository's demo/ folder served at the service start
// address with the program's bridge, as `duvrel-devhost --serve demo` serves it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "devhost/folder_origin.h"
#include "duvrel/build_config.h"
#include "real_bridge_suite.h"

namespace duvrel::browsertest {
namespace {

const std::string kOrigin = std::string("https://") + build::kServiceHost;
const std::filesystem::path kSource = DUVREL_SOURCE_DIR;

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Demo : public RealBridgeSuite {
 public:
  static void SetUpTestSuite() {
    auto folder = devhost::FolderOrigin::open((kSource / "demo").string(), kOrigin);
    if (!folder) return;  // no browser: every test fails in SetUp
    folder_ = new devhost::FolderOrigin(std::move(folder).value());
    devhost::HostOptions options = test_host_options();
    options.served_origin =
        devhost::ServedOrigin{kOrigin, [](const net::Request& r) { return folder_->answer(r); }};
    start_suite(
        [](const LoopbackServer&) {
          return std::make_unique<RecordingBridge>(build::kServiceStartAddress);
        },
        std::move(options));
  }
  static void TearDownTestSuite() {
    RealBridgeSuite::TearDownTestSuite();
    delete folder_;
  }

 protected:
  void SetUp() override {
    RealBridgeSuite::SetUp();
    ASSERT_OK(tab().navigate(build::kServiceStartAddress));
  }

  // Clicks the middle of the element with this id (of its first line, for a link that wraps),
  // as a person would.
  void click(const std::string& id) {
    auto box = tab().evaluate("(() => { const r = document.getElementById('" + id +
                              "').getClientRects()[0]; return [r.x + r.width / 2, "
                              "r.y + r.height / 2]; })()");
    ASSERT_OK(box);
    ASSERT_OK(tab().click((*box)[0].get<double>(), (*box)[1].get<double>()));
  }

  // The endpoint calls of window commands (the frame makes a call of its own).
  static std::vector<RecordingBridge::Record> window_commands() {
    std::vector<RecordingBridge::Record> out;
    for (auto& r : bridge().posts()) {
      if (r.request.url.starts_with("http://ipc.localhost/plugin%3Awindow"))
        out.push_back(std::move(r));
    }
    return out;
  }

  static inline devhost::FolderOrigin* folder_ = nullptr;
};

TEST_F(Demo, StartPageIsTheDuvrelPageWithTheProgramsIcon) {
  auto page = tab().evaluate(
      "[location.href, document.title, document.querySelector('link[rel=icon]').href]");
  ASSERT_OK(page);
  EXPECT_EQ(*page, Json::array({build::kServiceStartAddress, "Duvrel", kOrigin + "/favicon.png"}));
  auto icon = tab().evaluate(
      "fetch('/favicon.png').then(async r => [r.status, r.headers.get('Content-Type'), "
      "(await r.arrayBuffer()).byteLength])");
  ASSERT_OK(icon);
  const std::string program_icon = file_bytes(kSource / "icons" / "32x32.png");
  ASSERT_FALSE(program_icon.empty());
  EXPECT_EQ(*icon, Json::array({200, "image/png", program_icon.size()}));
  // The copy in demo/ is the program's icon itself.
  EXPECT_EQ(file_bytes(kSource / "demo" / "favicon.png"), program_icon);
  EXPECT_EQ(file_bytes(kSource / "demo" / "logo.png"),
            file_bytes(kSource / "icons" / "128x128.png"));
}

TEST_F(Demo, TheButtonsWindowCommandIsRefusedOnThePage) {
  click("maximize");
  auto shown = wait_for_truthy(
      tab(), "(t => t.startsWith('Command') && t)(document.getElementById('refusal').textContent)");
  ASSERT_OK(shown);
  EXPECT_EQ(*shown, "Command plugin:window|maximize not allowed by ACL");
  // It went through the program's endpoint, from the service origin.
  const auto posts = window_commands();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].request.headers.get("Origin"), kOrigin);
}

TEST_F(Demo, TheFramesOwnCallIsRefused) {
  const std::string frame = kOrigin + "/widgets/timer.html";
  auto shown = wait_for_truthy(
      tab(),
      "(t => t.startsWith('Command') && t)(document.getElementById('frame-refusal').textContent)",
      frame);
  ASSERT_OK(shown);
  EXPECT_EQ(*shown, "Command plugin:app|version not allowed by ACL");
  // The frame has a bridge object of its own.
  auto own =
      tab().evaluate("window.__DUVREL_INTERNALS__ !== window.parent.__DUVREL_INTERNALS__", frame);
  ASSERT_OK(own);
  EXPECT_EQ(*own, true);
}

TEST_F(Demo, TheOfflinePageLinkAnswersFromTheLocalOrigin) {
  // The page asks the local origin across origins, and shows the answer.
  auto answered = wait_for_truthy(
      tab(),
      "(t => t.startsWith('Answers') && t)(document.getElementById('local-origin').textContent)");
  ASSERT_OK(answered);
  EXPECT_EQ(*answered, "Answers this page: 200 text/html");
  // Following the link shows the program's offline page.
  click("offline");
  auto offline = wait_for_truthy(
      tab(),
      "location.origin === 'http://duvrel.localhost' && document.readyState === 'complete' &&"
      " [document.title, document.querySelector('h1').textContent]");
  ASSERT_OK(offline);
  EXPECT_EQ(*offline, Json::array({"Duvrel", "Duvrel"}));
}

TEST_F(Demo, TheHeaderIsADragRegionAndItsButtonIsNot) {
  auto hint = tab().evaluate(
      "(() => { const r = document.querySelector('.hint').getBoundingClientRect();"
      " return [r.x + 5, r.y + r.height / 2]; })()");
  ASSERT_OK(hint);
  ASSERT_OK(tab().click((*hint)[0].get<double>(), (*hint)[1].get<double>()));
  ASSERT_TRUE(wait_until([] {
    const auto posts = window_commands();
    return !posts.empty() && posts[0].response.has_value();
  }));
  auto posts = window_commands();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].request.url, "http://ipc.localhost/plugin%3Awindow%7Cstart_dragging");
  EXPECT_EQ(std::string(posts[0].response->body.begin(), posts[0].response->body.end()),
            "\"Command plugin:window|start_dragging not allowed by ACL\"");

  // The button inside the header keeps its click: only the maximise command goes out.
  bridge().forget();
  click("maximize");
  ASSERT_TRUE(wait_until([] { return !window_commands().empty(); }));
  settle(300ms);
  posts = window_commands();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].request.url, "http://ipc.localhost/plugin%3Awindow%7Cmaximize");
}

}  // namespace
}  // namespace duvrel::browsertest
