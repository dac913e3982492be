// The development host's pieces that need no browser: message framing on the pipe, the command
// line and the targets it tracks.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <algorithm>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devhost/cli_options.h"
#include "devhost/download_folder.h"
#include "devhost/message_pipe.h"
#include "devhost/target_tracker.h"

namespace duvrel::devhost {
namespace {

// Calls the host's browserless parts directly: splitting and writing pipe messages, base64, JSON,
// the command line and the choice of download folder. The framing tests give MessagePipe
// descriptors of -1 and pass bytes to accept_bytes themselves, which lets them choose where the
// pieces break; the writing test uses a real pipe. The download test changes the environment of
// the whole test process.
TEST(MessagePipeFraming, SplitsAtTerminatorsAcrossAnyPieces) {
  // The length is given because the literal holds zero bytes, at which a plain conversion would
  // stop: 7 + 2 + 9 + 1 + 4 = 23. The two terminators in a row enclose an empty message, which is
  // expected as "".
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
  // At 4096 bytes a piece this takes 733 calls, the last with 1728 bytes, and no message may
  // appear before the terminator.
  const std::string big(3'000'000, 'x');
  MessagePipe pipe(-1, -1);
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < big.size(); i += 4096) {
    pipe.accept_bytes(big.data() + i, std::min<std::size_t>(4096, big.size() - i), messages);
  }
  EXPECT_TRUE(messages.empty());
  // The zero byte ends the big message, while "next" only begins another, so the count stays at
  // one.
  pipe.accept_bytes("\0next", 5, messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], big);
}

// A long message after short ones, with the next one's start in the same piece: every message
// whole and in order. Past the cap a message is dropped up to its terminator, and the next is
// read again.
TEST(MessagePipeFraming, LongMessagesAfterShortOnesAndOverTheCap) {
  const std::string long_one(2'500'000, 'l');
  MessagePipe pipe(-1, -1);
  std::vector<std::string> messages;
  pipe.accept_bytes("a\0b\0", 4, messages);
  pipe.accept_bytes("c", 1, messages);
  pipe.accept_bytes(long_one.data(), long_one.size(), messages);
  pipe.accept_bytes("\0d\0e", 4, messages);
  EXPECT_EQ(messages, (std::vector<std::string>{"a", "b", "c" + long_one, "d"}));

  messages.clear();
  const std::string piece(1 << 20, 'x');
  ::testing::internal::CaptureStderr();
  for (std::size_t sent = 0; sent <= MessagePipe::kMaxMessageBytes; sent += piece.size()) {
    pipe.accept_bytes(piece.data(), piece.size(), messages);
  }
  pipe.accept_bytes(piece.data(), piece.size(), messages);  // still the dropped one
  const std::string err = ::testing::internal::GetCapturedStderr();
  pipe.accept_bytes("x\0after\0", 8, messages);
  EXPECT_EQ(messages, (std::vector<std::string>{"after"}));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(MessagePipeWriting, KeepsWhatThePipeDidNotTakeAndReportsAGoneReader) {
  ::signal(SIGPIPE, SIG_IGN);  // as the browser launcher arranges
  int fds[2];
  // The test is both writer and reader on one thread. A blocking write of more than the pipe holds
  // would never return, so flush has to stop when the pipe is full and keep the rest.
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  MessagePipe pipe(-1, fds[1]);
  std::string big(1'000'000, 'y');
  // Distinct first and last bytes make a lost or repeated end show up in the comparison.
  big[0] = 'a';
  big.back() = 'z';
  pipe.queue(big);
  pipe.queue("small");
  std::string received;
  char buffer[65536];
  // Each round writes what fits and then empties the pipe, until nothing is left queued.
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
  // With SIGPIPE ignored, writing to a pipe without a reader fails with an error, which flush
  // reports as closed, instead of ending the process.
  EXPECT_EQ(pipe.flush(), MessagePipe::Status::closed);
  ::close(fds[1]);
}

// The host finds "the browser's first window" and a frame's tree from this bookkeeping: a frame,
// a page below another target, an unready page or a later page must not be taken for it.
TEST(TargetTracking, FirstPageIsTheEarliestReadyTopLevelPage) {
  TargetTracker t;
  t.attach("s-frame", "", "t-frame", "iframe");
  t.attach("s-early", "", "t-early", "page");  // attached first, ready last
  t.attach("s-late", "", "t-late", "page");
  t.attach("s-child", "s-late", "t-child", "page");
  for (const char* s : {"s-frame", "s-child"}) t.mark_ready(s);
  EXPECT_EQ(t.first_page_session(), std::nullopt);
  t.mark_ready("s-late");
  EXPECT_EQ(t.first_page_session(), "s-late");
  t.mark_ready("s-early");
  EXPECT_EQ(t.first_page_session(), "s-early");
  EXPECT_EQ(t.ready_session("t-child"), "s-child");
  t.detach("s-early");
  EXPECT_EQ(t.first_page_session(), "s-late");
  EXPECT_EQ(t.ready_session("t-early"), std::nullopt);
}

TEST(TargetTracking, TreesFollowParentsAndEndAtALoop) {
  TargetTracker t;
  t.attach("top", "", "t0", "page");
  t.attach("mid", "top", "t1", "iframe");
  t.attach("leaf", "mid", "t2", "iframe");
  t.attach("other", "", "t3", "page");
  EXPECT_TRUE(t.in_tree("leaf", "top"));
  EXPECT_TRUE(t.in_tree("top", "top"));
  EXPECT_FALSE(t.in_tree("other", "top"));
  EXPECT_FALSE(t.in_tree("unknown", "top"));
  EXPECT_EQ(t.children("top"), std::vector<std::string>{"mid"});
  // A parent link that loops back must not hang the lookup.
  t.attach("a", "b", "ta", "iframe");
  t.attach("b", "a", "tb", "iframe");
  EXPECT_FALSE(t.in_tree("a", "top"));
}

TEST(TargetTracking, ARefusedWindowIsRememberedUntilItsSessionDetaches) {
  TargetTracker t;
  t.refuse("t-popup", "s-popup");
  EXPECT_EQ(t.refused_windows(), 1);
  EXPECT_TRUE(t.refused_target("t-popup"));
  EXPECT_TRUE(t.refused_session("s-popup"));
  EXPECT_FALSE(t.contains("s-popup"));  // never tracked as a target of the web view
  t.detach("s-popup");
  EXPECT_FALSE(t.refused_session("s-popup"));
  // Its documents' requests may still arrive after the detach: the target stays refused.
  EXPECT_TRUE(t.refused_target("t-popup"));
  EXPECT_EQ(t.refused_windows(), 1);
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

// Goes from the weakest source to the strongest, leaving the weaker ones in place, so each step
// shows that the new one wins.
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
  // The stream is a temporary and closes with the statement, so the next call sees the whole file.
  // The comment and the desktop entry have to be passed over, and $HOME has to be expanded.
  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n";
  EXPECT_EQ(user_download_folder(), home / "Téléchargements");
  // Opening the file again replaces its contents; this time the path is absolute and is expected
  // back unchanged.
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n";
  EXPECT_EQ(user_download_folder(), fs::path("/srv/downloads"));
  ::setenv("XDG_DOWNLOAD_DIR", "/data/dl", 1);
  // The file still names /srv/downloads here, so this result can only come from the variable.
  EXPECT_EQ(user_download_folder(), fs::path("/data/dl"));
  ::unsetenv("XDG_DOWNLOAD_DIR");
  fs::remove_all(home);
}

}  // namespace
}  // namespace duvrel::devhost
