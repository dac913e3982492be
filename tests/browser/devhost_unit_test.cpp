// The development host's pieces that need no browser: message framing on the pipe and the command
// line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devhost/cli_options.h"
#include "devhost/download_folder.h"
#include "devhost/message_pipe.h"

namespace duvrel::devhost {
namespace {

TEST(MessagePipeFraming, SplitsAtTerminatorsAcrossAnyPieces) {
  const std::string stream = std::string("{\"a\":1}\0\0{\"b\":\"x\"}\0{\"c\"", 23) + ":3}" +
                             std::string(1, '\0') + "{\"tail\"";
  const std::vector<std::string> expected = {"{\"a\":1}", "", "{\"b\":\"x\"}", "{\"c\":3}"};
  // Whole, byte by byte, and in pieces that straddle the terminators.
  for (std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
    SCOPED_TRACE(piece);
    MessagePipe pipe(-1, -1);
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < stream.size(); i += piece) {
      pipe.accept_bytes(stream.data() + i, std::min(piece, stream.size() - i), messages);
    }
    EXPECT_EQ(messages, expected);
    pipe.accept_bytes("}\0", 2, messages);  // the unfinished message completes later
    EXPECT_EQ(messages.back(), "{\"tail\"}");
  }
}

TEST(MessagePipeFraming, LargeMessageInSmallPiecesArrivesWhole) {
  const std::string big(3'000'000, 'x');
  MessagePipe pipe(-1, -1);
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < big.size(); i += 4096) {
    pipe.accept_bytes(big.data() + i, std::min<std::size_t>(4096, big.size() - i), messages);
  }
  EXPECT_TRUE(messages.empty());
  pipe.accept_bytes("\0next", 5, messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], big);
}

TEST(MessagePipeWriting, KeepsWhatThePipeDidNotTakeAndReportsAGoneReader) {
  ::signal(SIGPIPE, SIG_IGN);  // as the browser launcher arranges
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  MessagePipe pipe(-1, fds[1]);
  std::string big(1'000'000, 'y');
  big[0] = 'a';
  big.back() = 'z';
  pipe.queue(big);
  pipe.queue("small");
  std::string received;
  char buffer[65536];
  while (pipe.wants_write()) {
    ASSERT_EQ(pipe.flush(), MessagePipe::Status::open);
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, n);
  }
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, n);
  EXPECT_EQ(received, big + std::string(1, '\0') + "small" + std::string(1, '\0'));

  ::close(fds[0]);
  pipe.queue("lost");
  EXPECT_EQ(pipe.flush(), MessagePipe::Status::closed);
  ::close(fds[1]);
}

TEST(DevhostCommandLine, ReadsOptionsAndUrl) {
  auto all = parse_cli(
      {"--headless", "--console", "--timeout", "2.5", "--browser-log", "http://127.0.0.1:8000/x"});
  ASSERT_TRUE(all.ok()) << all.error().message;
  EXPECT_TRUE(all->headless);
  EXPECT_TRUE(all->console);
  EXPECT_TRUE(all->browser_log);
  EXPECT_EQ(all->timeout, std::chrono::milliseconds(2500));
  EXPECT_EQ(all->url, "http://127.0.0.1:8000/x");

  auto none = parse_cli({});
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->headless);
  EXPECT_FALSE(none->timeout.has_value());
  EXPECT_TRUE(none->url.empty());  // the service start address

  auto served = parse_cli({"--serve", "site", "--crash-on", "crash me", "https://host.test/x"});
  ASSERT_TRUE(served.ok());
  EXPECT_EQ(served->serve, "site");
  EXPECT_EQ(served->crash_on, "crash me");
  EXPECT_EQ(served->url, "https://host.test/x");
  EXPECT_TRUE(none->serve.empty());
  EXPECT_TRUE(none->crash_on.empty());

  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--timeout"},
                                             {"--timeout", "nan"},
                                             {"--timeout", "1e99"},
                                             {"--timeout", ""},
                                             {"--serve"},
                                             {"--serve", ""},
                                             {"--crash-on"},
                                             {"--crash-on", ""},
                                             {"-x"},
                                             {"a", "b"}}) {
    EXPECT_FALSE(parse_cli(bad).ok()) << bad[0];
  }
}

TEST(DownloadFolder, EnvironmentThenUserDirsThenHomeDownloads) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "duvrel-dl-XXXXXX").string();
  const fs::path home = ::mkdtemp(pattern.data());
  const fs::path config = home / "config";
  fs::create_directories(config);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::unsetenv("XDG_DOWNLOAD_DIR");
  EXPECT_EQ(user_download_folder(), home / "Downloads");
  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n";
  EXPECT_EQ(user_download_folder(), home / "Téléchargements");
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n";
  EXPECT_EQ(user_download_folder(), fs::path("/srv/downloads"));
  ::setenv("XDG_DOWNLOAD_DIR", "/data/dl", 1);
  EXPECT_EQ(user_download_folder(), fs::path("/data/dl"));
  ::unsetenv("XDG_DOWNLOAD_DIR");
  fs::remove_all(home);
}

}  // namespace
}  // namespace duvrel::devhost
