#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "assets/builtin_assets.h"
#include "duvrel/build_config.h"
#include "duvrel/dist_paths.h"

namespace duvrel::assets {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string source_page() { return read_file(std::string(build_paths::kDistDir) + "/index.html"); }
std::string staged_page() {
  return read_file(std::string(build_paths::kStagedDistDir) + "/index.html");
}

std::string table_page() {
  const auto bytes = builtin_assets().load("/index.html");
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));  // an unterminated last line
      break;
    }
    lines.push_back(text.substr(at, end + 2 - at));
    at = end + 2;
  }
  return lines;
}

std::size_t count(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
    ++n;
  return n;
}

// The page's link: the one href of an "a" element.
std::string link_of(const std::string& page) {
  const std::string_view marker = "<a href=\"";
  const std::size_t start = page.find(marker);
  if (start == std::string::npos) return {};
  const std::size_t from = start + marker.size();
  return page.substr(from, page.find('"', from) - from);
}

TEST(OfflinePage, TableHoldsThePageTheBuildUsed) {
  const std::string page = table_page();
  EXPECT_EQ(page, staged_page());
  // The build swaps only the link's address, so that the page and the manifest always agree.
  std::string expected = source_page();
  const std::string source_link = link_of(expected);
  ASSERT_FALSE(source_link.empty());
  expected.replace(expected.find(source_link), source_link.size(), build::kServiceStartAddress);
  EXPECT_EQ(page, expected);
  EXPECT_EQ(link_of(page), build::kServiceStartAddress);
}

TEST(OfflinePage, SourceFileLayout) {
  const std::string page = source_page();
  for (unsigned char c : page) ASSERT_TRUE(c <= 0x7E) << "byte " << int{c};
  const std::vector<std::string> lines = crlf_lines(page);
  ASSERT_EQ(lines.size(), 21u);
  for (const std::string& line : lines) {
    ASSERT_TRUE(line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") << line;
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2) << "a lone CR or LF in: " << line;
  }
  EXPECT_EQ(count(page, "Duvrel"), 3u);

  const std::vector<std::string> expected = {
      "<!doctype html>",
      "<html lang=\"en-AU\">",
      "<head>",
      "<meta charset=\"utf-8\">",
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
      "<title>Duvrel</title>",
      "<style>",
      "  :root{color-scheme:light dark;font-family:-apple-system,BlinkMacSystemFont,\"Segoe UI\","
      "Roboto,sans-serif}",
      "  body{margin:0;min-height:100vh;display:grid;place-items:center;text-align:center;"
      "background:light-dark(#e6e8ec,#1b1c1f);color:light-dark(#1d1d1f,#f5f5f7)}",
      "  a{display:inline-block;margin-top:14px;padding:12px 22px;border-radius:999px;"
      "background:#0062c4;color:#fff;text-decoration:none;font-weight:600}",
      "  p{color:light-dark(#555,#aaa)}",
      "</style>",
      "</head>",
      "<body>",
      "<main>",
      "  <h1>Duvrel</h1>",
      "  <p>Duvrel needs an internet connection. Check you're online, then try again.</p>",
      "  <a href=\"" + link_of(page) + "\">Try again</a>",
      "</main>",
      "</body>",
      "</html>",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i] + "\r\n");
  // The link in the source is an https start address with the path /home.
  const std::string link = link_of(page);
  EXPECT_EQ(link.rfind("https://", 0), 0u) << link;
  EXPECT_EQ(link.substr(link.size() - 5), "/home") << link;
  EXPECT_EQ(link.find('/', 8), link.size() - 5) << link;
}

TEST(OfflinePage, StoredAsOneLastMetaBlockWithA22BitWindow) {
  const AssetTable table = builtin_assets();
  const auto stream = table.entries()[0].bytes;
  ASSERT_GE(stream.size(), 4u);
  // RFC 7932 header bits, least significant first.
  std::size_t bit = 0;
  auto take = [&](unsigned n) {
    unsigned value = 0;
    for (unsigned i = 0; i < n; ++i, ++bit) value |= ((stream[bit / 8] >> (bit % 8)) & 1u) << i;
    return value;
  };
  EXPECT_EQ(stream[0], 0x1B);
  ASSERT_EQ(take(1), 1u);
  EXPECT_EQ(17 + take(3), 22u);  // WBITS
  EXPECT_EQ(take(1), 1u);        // ISLAST
  EXPECT_EQ(take(1), 0u);        // ISLASTEMPTY
  const unsigned nibbles = take(2) + 4;
  ASSERT_LE(nibbles, 6u);
  const unsigned mlen = take(nibbles * 4) + 1;
  EXPECT_EQ(mlen, table_page().size());  // one meta-block covers the whole file
}

}  // namespace
}  // namespace duvrel::assets
