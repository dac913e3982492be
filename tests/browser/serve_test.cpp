// duvrel-devhost --serve: the service origin answered from a folder, through the host's own
// interception, and nothing outside the folder ever answered. Also the web view's refusal of new
// windows, seen at that origin.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "devhost/folder_origin.h"
#include "duvrel/build_config.h"
#include "real_bridge_suite.h"

namespace duvrel::browsertest {
namespace {

namespace fs = std::filesystem;

const std::string kOrigin = std::string("https://") + build::kServiceHost;
constexpr char kSecret[] = "secret outside the served folder";

void write_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A served folder `root` inside a scratch folder that also holds a secret next to it:
//   root/index.html, root/page.html, root/style.css, root/app.js, root/data.json,
//   root/icon.png, root/notes.bin, root/README (no extension), root/sub/index.html,
//   root/empty/ (no index), root/.hidden.txt,
//   root/inside.css -> style.css, root/up -> .., root/abs.txt -> <scratch>/secret.txt,
//   root/fifo (a named pipe)
struct Fixture {
  fs::path scratch;
  fs::path root;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "duvrel-serve-XXXXXX").string();
    scratch = ::mkdtemp(pattern.data());
    root = scratch / "root";
    write_file(scratch / "secret.txt", kSecret);
    write_file(root / "index.html", "<!doctype html><title>index</title>");
    write_file(root / "page.html", "<!doctype html><title>page</title>");
    write_file(root / "style.css", "body { color: red }");
    write_file(root / "app.js", "window.fromApp = 1;");
    write_file(root / "data.json", "{\"a\": 1}");
    write_file(root / "icon.png", std::string("\x89PNG\r\n\x1a\n", 8));
    write_file(root / "notes.bin", "bytes");
    write_file(root / "README", "plain");
    write_file(root / "sub" / "index.html", "<!doctype html><title>sub</title>");
    fs::create_directories(root / "empty");
    write_file(root / ".hidden.txt", "hidden");
    fs::create_symlink("style.css", root / "inside.css");
    fs::create_symlink("..", root / "up");
    fs::create_symlink(scratch / "secret.txt", root / "abs.txt");
    ::mkfifo((root / "fifo").c_str(), 0600);
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }
};

std::string body_text(const net::Response& r) { return std::string(r.body.begin(), r.body.end()); }

net::Request get(std::string_view path, std::string method = "GET") {
  net::Request r;
  r.method = std::move(method);
  r.url = kOrigin + std::string(path);
  return r;
}

TEST(FolderAnswers, FilesFoldersAndWhatIsNotThere) {
  Fixture fixture;
  auto origin = devhost::FolderOrigin::open(fixture.root.string(), kOrigin);
  ASSERT_OK(origin);
  struct Case {
    std::string path;
    int status;
    std::string type;  // "" when not checked
    std::string body;  // "" when not checked
  };
  const std::vector<Case> cases = {
      {"/", 200, "text/html; charset=utf-8", "<!doctype html><title>index</title>"},
      {"/index.html?x=1#top", 200, "", "<!doctype html><title>index</title>"},
      {"/page", 200, "text/html; charset=utf-8", "<!doctype html><title>page</title>"},
      {"/style.css", 200, "text/css; charset=utf-8", "body { color: red }"},
      {"/inside.css", 200, "text/css; charset=utf-8", "body { color: red }"},
      {"/README", 200, "application/octet-stream", "plain"},
      {"/sub/", 200, "text/html; charset=utf-8", "<!doctype html><title>sub</title>"},
      {"/missing.html", 404, "", ""},
      {"/sub/missing", 404, "", ""},
      {"/empty/", 404, "", ""},
      {"/page/", 404, "", ""},
      {"/.hidden.txt", 404, "", ""},
      {"/up/secret.txt", 404, "", ""},
      {"/up/root/style.css", 404, "", ""},  // leaves the folder and comes back: still out
      {"/abs.txt", 404, "", ""},
      {"/fifo", 404, "", ""},  // and no hang on it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const net::Response r = origin->answer(get(c.path));
    EXPECT_EQ(r.status, c.status);
    if (!c.type.empty()) {
      EXPECT_EQ(r.headers.get("Content-Type"), c.type);
    }
    if (!c.body.empty()) {
      EXPECT_EQ(body_text(r), c.body);
    }
    EXPECT_EQ(body_text(r).find(kSecret), std::string::npos);
    EXPECT_EQ(r.headers.get("Cache-Control"), "no-store");
  }

  const net::Response folder = origin->answer(get("/sub?tab=2"));
  EXPECT_EQ(folder.status, 301);
  EXPECT_EQ(folder.headers.get("Location"), "/sub/?tab=2");

  const net::Response head = origin->answer(get("/style.css", "HEAD"));
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  const net::Response post = origin->answer(get("/style.css", "POST"));
  EXPECT_EQ(post.status, 405);
  EXPECT_EQ(post.headers.get("Allow"), "GET, HEAD");

  EXPECT_FALSE(origin->owns(kOrigin));
  EXPECT_TRUE(origin->owns(kOrigin + "/"));
  EXPECT_FALSE(origin->owns(kOrigin + ".example/"));
  EXPECT_FALSE(origin->owns(kOrigin + ":8443/"));
  EXPECT_FALSE(devhost::FolderOrigin::open((fixture.root / "style.css").string(), kOrigin).ok());
  EXPECT_FALSE(devhost::FolderOrigin::open((fixture.scratch / "none").string(), kOrigin).ok());
}

// The browser side: the fixture folder at the service origin, with the program's bridge.
class ServedFolder : public RealBridgeSuite {
 public:
  static void SetUpTestSuite() {
    fixture_ = new Fixture();
    auto folder = devhost::FolderOrigin::open(fixture_->root.string(), kOrigin);
    if (!folder) return;  // the tests fail in SetUp: no browser
    folder_ = new devhost::FolderOrigin(std::move(folder).value());
    devhost::HostOptions options = test_host_options();
    options.served_origin = devhost::ServedOrigin{kOrigin, [](const net::Request& r) {
                                                    {
                                                      std::lock_guard lock(requested_mutex_);
                                                      requested_.push_back(r.url);
                                                    }
                                                    return folder_->answer(r);
                                                  }};
    start_suite(
        [](const LoopbackServer&) {
          return std::make_unique<RecordingBridge>(build::kServiceStartAddress);
        },
        std::move(options));
  }
  static void TearDownTestSuite() {
    RealBridgeSuite::TearDownTestSuite();
    delete folder_;
    delete fixture_;
  }

 protected:
  void SetUp() override {
    RealBridgeSuite::SetUp();
    std::lock_guard lock(requested_mutex_);
    requested_.clear();
  }
  static std::vector<std::string> requested() {
    std::lock_guard lock(requested_mutex_);
    return requested_;
  }
  static void write(const std::string& name, std::string_view text) {
    write_file(fixture_->root / name, text);
  }

  // [status, Content-Type, body, final URL] of a fetch from the top document.
  Result<Json> fetch(const std::string& path) {
    return tab().evaluate("fetch(" + devtools::to_wire(Json(path)) +
                          ").then(async r => [r.status, r.headers.get('Content-Type'), "
                          "await r.text(), r.url])");
  }

  static inline Fixture* fixture_ = nullptr;
  static inline devhost::FolderOrigin* folder_ = nullptr;
  static inline std::mutex requested_mutex_;
  static inline std::vector<std::string> requested_;
};

TEST_F(ServedFolder, PagesRunAtTheServiceOriginWithTheBridge) {
  write("bridge.html", "<!doctype html><title>bridge</title>");
  ASSERT_OK(tab().navigate(kOrigin + "/bridge"));
  auto seen = tab().evaluate(
      "Promise.all([location.origin, isSecureContext, window.__DUVREL__ === true, document.title,"
      " window.__DUVREL_INTERNALS__.invoke('plugin:window|maximize').catch(String)])");
  ASSERT_OK(seen);
  EXPECT_EQ(*seen, Json::array({kOrigin, true, true, "bridge",
                                "Command plugin:window|maximize not allowed by ACL"}));
  // The local origin answers this origin's requests as it answers the service's.
  auto local = tab().evaluate("fetch('http://duvrel.localhost/').then(r => r.status)");
  ASSERT_OK(local);
  EXPECT_EQ(*local, 200);
  bool answered = false;
  for (const auto& record : bridge().records()) {
    if (!record.request.url.starts_with("http://duvrel.localhost/") || !record.response) continue;
    answered = true;
    EXPECT_EQ(record.response->headers.get("Access-Control-Allow-Origin"), kOrigin);
  }
  EXPECT_TRUE(answered);
}

TEST_F(ServedFolder, TypesByExtensionFoldersAndNotFound) {
  ASSERT_OK(tab().navigate(kOrigin + "/"));
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"/style.css", 200, "text/css; charset=utf-8"},
      {"/app.js", 200, "text/javascript; charset=utf-8"},
      {"/data.json", 200, "application/json"},
      {"/icon.png", 200, "image/png"},
      {"/notes.bin", 200, "application/octet-stream"},
      {"/page", 200, "text/html; charset=utf-8"},
      {"/sub/", 200, "text/html; charset=utf-8"},
      {"/missing.css", 404, "text/plain; charset=utf-8"},
      {"/empty/", 404, "text/plain; charset=utf-8"},
  };
  for (const auto& [path, status, type] : cases) {
    SCOPED_TRACE(path);
    auto r = fetch(path);
    ASSERT_OK(r);
    EXPECT_EQ((*r)[0], status);
    EXPECT_EQ((*r)[1], type);
  }
  // A folder named without its slash moves there, so its relative links stay inside it.
  auto moved = fetch("/sub?x=1");
  ASSERT_OK(moved);
  EXPECT_EQ((*moved)[0], 200);
  EXPECT_EQ((*moved)[2], "<!doctype html><title>sub</title>");
  EXPECT_EQ((*moved)[3], kOrigin + "/sub/?x=1");
}

TEST_F(ServedFolder, NothingOutsideTheFolderAnswers) {
  ASSERT_OK(tab().navigate(kOrigin + "/"));
  // What survives the browser's own URL clean-up (encoded separators and dots that the browser
  // does not fold away) and the links in the folder.
  for (const std::string path :
       {"/%2e%2e/secret.txt", "/..%2fsecret.txt", "/sub/..%2f..%2fsecret.txt",
        "/sub%5c..%5c..%5csecret.txt", "/up/secret.txt", "/abs.txt", "/.hidden.txt",
        "/%2e%2e%2fsecret.txt"}) {
    SCOPED_TRACE(path);
    auto r = fetch(path);
    ASSERT_OK(r);
    EXPECT_EQ((*r)[0], 404);
    EXPECT_EQ((*r)[2].get<std::string>().find(kSecret), std::string::npos);
  }
  // Plain ".." and backslashes never even reach the folder: the browser resolves them inside
  // the origin first.
  auto folded = fetch("/sub/../../secret.txt");
  ASSERT_OK(folded);
  EXPECT_EQ((*folded)[0], 404);
  EXPECT_EQ((*folded)[3], kOrigin + "/secret.txt");
}

TEST_F(ServedFolder, NewWindowsOpenNothing) {
  write("popup.html", "<!doctype html><script>console.log('popup ran')</script>");
  write(
      "opener.html",
      "<!doctype html><style>body{margin:0}a,button{display:block;width:200px;height:50px}"
      "</style><a id=link target=_blank href=/popup.html?link>link</a>"
      "<button id=open onclick=\"window.opened = window.open('/popup.html?open')\">open</button>");
  ASSERT_OK(tab().navigate(kOrigin + "/opener.html"));
  const int refused = host().refused_windows();
  // As if the person clicked: with a user gesture, so no pop-up blocker stands in the way.
  for (const char* action :
       {"document.getElementById('link').click()", "document.getElementById('open').click()"}) {
    ASSERT_OK(host().call(tab().session(), "Runtime.evaluate",
                          Json{{"expression", action}, {"userGesture", true}}));
  }
  ASSERT_TRUE(host().run_until([&] { return host().refused_windows() >= refused + 2; }, kPatience));
  settle(500ms);
  for (const std::string& url : requested()) EXPECT_EQ(url.find("popup"), std::string::npos) << url;
  for (const std::string& line : tab().console_lines())
    EXPECT_EQ(line.find("popup ran"), std::string::npos);
  auto targets = host().call("", "Target.getTargets");
  ASSERT_OK(targets);
  int pages = 0;
  for (const Json& info : devtools::array_member(*targets, "targetInfos")) {
    if (devtools::string_member(info, "type") == "page") ++pages;
  }
  EXPECT_EQ(pages, 2);  // the browser's first page and this tab
  // The page stays where it was.
  auto here = tab().evaluate("location.pathname");
  ASSERT_OK(here);
  EXPECT_EQ(*here, "/opener.html");
}

}  // namespace
}  // namespace duvrel::browsertest
