#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ascii.h"
#include "net/mime_sniff.h"

namespace duvrel::net {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

std::optional<std::string_view> sniff(std::string_view s) {
  return sniff_mime_type({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

TEST(MimeSniff, HtmlSignatures) {
  const std::string_view tags[] = {"<!DOCTYPE HTML",
                                   "<HTML",
                                   "<HEAD",
                                   "<SCRIPT",
                                   "<IFRAME",
                                   "<H1",
                                   "<DIV",
                                   "<FONT",
                                   "<TABLE",
                                   "<A",
                                   "<STYLE",
                                   "<TITLE",
                                   "<B",
                                   "<BODY",
                                   "<BR",
                                   "<P",
                                   "<!--"};
  for (std::string_view tag : tags) {
    const std::string lower = ascii_lowered(tag);
    for (const std::string& body :
         {std::string(tag) + ">", lower + " x", " \t\r\n\f" + lower + ">"}) {
      EXPECT_EQ(sniff(body), "text/html") << body;
    }
    // The signature must be ended by a space or ">", inside the body.
    EXPECT_NE(sniff(tag), "text/html") << tag;
    EXPECT_NE(sniff(std::string(tag) + "\n"), "text/html") << tag;
    EXPECT_NE(sniff(std::string(tag) + "x>"), "text/html") << tag;
  }
  EXPECT_EQ(sniff("<!doctype html>\r\n<html>"), "text/html");
  EXPECT_EQ(sniff("<hTmL lang=en>"), "text/html");
  EXPECT_EQ(sniff("<!---->"), std::nullopt);  // "<!--" then "-": not a terminator
  EXPECT_EQ(sniff("<!-- c -->"), "text/html");
  EXPECT_EQ(sniff("\v<html>"), std::nullopt);  // vertical tab is not whitespace here
  EXPECT_EQ(sniff("x<html>"), std::nullopt);
  EXPECT_EQ(sniff("<htm>"), std::nullopt);
  EXPECT_EQ(sniff("<b\xE9>"), std::nullopt);
  // Only the first 1445 bytes count.
  EXPECT_EQ(sniff(std::string(1439, ' ') + "<html>"), "text/html");
  EXPECT_EQ(sniff(std::string(1440, ' ') + "<html>"), std::nullopt);
}

TEST(MimeSniff, SignaturesOfTheTable) {
  struct Case {
    std::string_view body;
    std::optional<std::string_view> type;
  };
  const std::string ftyp_mp4 =
      "\x00\x00\x00\x18"
      "ftypmp42\x00\x00\x00\x00mp42isom"s;
  const std::string ftyp_avif =
      "\x00\x00\x00\x1C"
      "ftypavif\x00\x00\x00\x00"
      "avifmif1miaf"s;
  const std::string ftyp_heic =
      "\x00\x00\x00\x18"
      "ftypheic\x00\x00\x00\x00mif1heic"s;
  const std::string ftyp_m4a =
      "\x00\x00\x00\x18"
      "ftypM4A \x00\x00\x00\x00M4A isom"s;
  const std::string ftyp_qt =
      "\x00\x00\x00\x14"
      "ftypqt  \x00\x00\x00\x00qt  "s;
  const std::string ftyp_compat =
      "\x00\x00\x00\x18"
      "ftypXXXX\x00\x00\x00\x00YYYYisom"s;
  const std::string ftyp_unknown =
      "\x00\x00\x00\x14"
      "ftypXXXX\x00\x00\x00\x00YYYY"s;
  const std::string ftyp_too_long =
      "\x00\x00\x03\x00"
      "ftypmp42\x00\x00\x00\x00"s;
  const std::string webm = "\x1A\x45\xDF\xA3\xA3\x42\x86\x81\x01\x42\x82\x84webm"s;
  const std::string mkv = "\x1A\x45\xDF\xA3\xA3\x42\x82\x88matroska"s;
  // Two MPEG-1 layer III frames of 128 kbit/s at 44.1 kHz: 417 bytes each.
  std::string mp3 = "\xFF\xFB\x90\x00"s + std::string(413, '\0');
  mp3 += "\xFF\xFB\x90\x00"s;
  const std::string one_frame = "\xFF\xFB\x90\x00"s + std::string(500, '\x11');
  const std::string tar = std::string(257, '\0') +
                          "ustar\x00"
                          "00"s;
  const std::string eot = std::string(34, '\x01') + "LP";
  const std::string odt =
      "PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x27\x00\x00\x00\x27\x00\x00\x00\x08\x00\x00\x00mimetype"
      "application/vnd.oasis.opendocument.text"s;
  const std::string epub =
      "PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x14\x00\x00\x00\x14\x00\x00\x00\x08\x00\x00\x00mimetype"
      "application/epub+zip"s;
  // [Content_Types].xml (3 stored bytes), then word/document.xml.
  const std::string docx =
      "PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x03\x00\x00\x00\x03\x00\x00\x00\x13\x00\x00\x00[Content_Types].xml<x>"
      "PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x11\x00\x00\x00word/document.xml"s;
  // The same, but the first entry has a data descriptor and no size: the next header is found
  // by searching.
  const std::string xlsx =
      "PK\x03\x04\x14\x00\x08\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x13\x00\x00\x00[Content_Types].xml"
      "compressed-bytes"
      "PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x0F\x00\x00\x00xl/workbook.xml"s;
  const std::string plain_zip =
      "PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00a.txt"s;
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><svg/>", "text/xml"},
      {"  \n<?xml?>", "text/xml"},
      {"%PDF-1.7\n", "application/pdf"},
      {" %PDF-1.7", std::nullopt},  // only HTML and XML skip leading whitespace
      {"%!PS-Adobe-3.0", "application/postscript"},
      {"\xEF\xBB\xBFtext", "text/plain"},
      {"\xFE\xFF\x00t"sv, "text/plain"},
      {"\xFF\xFE"
       "t\x00"sv,
       "text/plain"},
      {"\x00\x00\x01\x00\x01\x00"sv, "image/x-icon"},
      {"\x00\x00\x02\x00\x01\x00"sv, "image/x-icon"},
      {"BM\x36\x00", "image/bmp"},
      {"GIF89a\x01\x00", "image/gif"},
      {"GIF87a", "image/gif"},
      {"GIF88a", std::nullopt},
      {"RIFF\x24\x00\x00\x00WEBPVP8 "sv, "image/webp"},
      {"\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"sv, "image/png"},
      {"\xFF\xD8\xFF\xE0\x00\x10JFIF"sv, "image/jpeg"},
      {"II*\x00\x10\x00\x00\x00"
       "CR\x02\x00"sv,
       "image/x-canon-cr2"},
      {"II*\x00\x08\x00\x00\x00"sv, "image/tiff"},
      {"MM\x00*\x00\x00\x00\x08"sv, "image/tiff"},
      {"8BPS\x00\x01", "image/vnd.adobe.photoshop"},
      {"\xFF\x0A\xFA", "image/jxl"},
      {"\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A"sv, "image/jxl"},
      {"\x00\x00\x00\x0CjP  \x0D\x0A\x87\x0A"sv, "image/jp2"},
      {ftyp_avif, "image/avif"},
      {ftyp_heic, "image/heic"},
      {ftyp_mp4, "video/mp4"},
      {ftyp_m4a, "audio/mp4"},
      {ftyp_qt, "video/quicktime"},
      {ftyp_compat, "video/mp4"},
      {ftyp_unknown, std::nullopt},
      {ftyp_too_long, std::nullopt},
      {"\x00\x00\x00\x08moov"sv, "video/quicktime"},
      {webm, "video/webm"},
      {mkv, "video/x-matroska"},
      {".snd\x00\x00\x00\x18"sv, "audio/basic"},
      {"FORM\x00\x00\x10\x00"
       "AIFFCOMM"sv,
       "audio/aiff"},
      {"ID3\x04\x00", "audio/mpeg"},
      {mp3, "audio/mpeg"},
      {one_frame, std::nullopt},
      {"\xFF\xF1\x50\x80\x02\x1F\xFC", "audio/aac"},
      {"OggS\x00\x02"sv, "application/ogg"},
      {"MThd\x00\x00\x00\x06\x00\x01"sv, "audio/midi"},
      {"RIFF\x10\x00\x00\x00"
       "AVI LIST"sv,
       "video/avi"},
      {"RIFF\x10\x00\x00\x00WAVEfmt "sv, "audio/wave"},
      {"fLaC\x00\x00\x00\x22"sv, "audio/flac"},
      {"#!AMR\n", "audio/amr"},
      {"FLV\x01\x05", "video/x-flv"},
      {"\x00\x00\x01\xBA\x44"sv, "video/mpeg"},
      {"\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9", "video/x-ms-asf"},
      {"wOFF\x00\x01\x00\x00"sv, "font/woff"},
      {"wOF2\x00\x01\x00\x00"sv, "font/woff2"},
      {"\x00\x01\x00\x00\x00\x0F"sv, "font/ttf"},
      {"OTTO\x00\x0A"sv, "font/otf"},
      {"ttcf\x00\x01"sv, "font/collection"},
      {eot, "application/vnd.ms-fontobject"},
      {"{\\rtf1\\ansi", "application/rtf"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00\x00", "application/x-cfb"},
      {odt, "application/vnd.oasis.opendocument.text"},
      {epub, "application/epub+zip"},
      {docx, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {xlsx, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {plain_zip, "application/zip"},
      {"PK\x05\x06\x00\x00"sv, "application/zip"},
      {"SQLite format 3\x00\x10\x00"sv, "application/vnd.sqlite3"},
      {"\x1F\x8B\x08\x00", "application/x-gzip"},
      {"Rar!\x1A\x07\x00\xCF"sv, "application/x-rar-compressed"},
      {"Rar!\x1A\x07\x01\x00"sv, "application/x-rar-compressed"},
      {"7z\xBC\xAF\x27\x1C\x00\x04"sv, "application/x-7z-compressed"},
      {"BZh91AY", "application/x-bzip2"},
      {"\xFD"
       "7zXZ\x00\x00"sv,
       "application/x-xz"},
      {"\x28\xB5\x2F\xFD\x24", "application/zstd"},
      {tar, "application/x-tar"},
      {"MSCF\x00\x00\x00\x00\x10"sv, "application/vnd.ms-cab-compressed"},
      {"!<arch>\ndebian-binary   ", "application/vnd.debian.binary-package"},
      {"!<arch>\nlib.o/", "application/x-archive"},
      {"\xED\xAB\xEE\xDB\x03\x00", "application/x-rpm"},
      {"MZ\x90\x00\x03\x00"sv, "application/vnd.microsoft.portable-executable"},
      {"\x7F"
       "ELF\x02\x01\x01",
       "application/x-executable"},
      {"\xCF\xFA\xED\xFE\x07\x00", "application/x-mach-binary"},
      {"\xCA\xFE\xBA\xBE\x00\x00\x00\x02"sv, "application/x-mach-binary"},
      {"\xCA\xFE\xBA\xBE\x00\x00\x00\x34"sv, "application/java-vm"},
      {"\x00"
       "asm\x01\x00\x00\x00"sv,
       "application/wasm"},
      {"dex\n035\x00"sv, "application/vnd.android.dex"},
      // No signature: the caller decides.
      {"", std::nullopt},
      {"hello, world", std::nullopt},
      {"{\"json\": true}", std::nullopt},
      {"body { color: red }", std::nullopt},
      {"\x00\x01\x02"sv, std::nullopt},
      {"\xFF", std::nullopt},
      {"\x1A\x45\xDF\xA3", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sniff(c.body), c.type)
        << "body of " << c.body.size() << " bytes: " << std::string(c.body.substr(0, 16));
  }
}

// Formats recognised from evidence at the end of these samples: no shorter prefix may claim
// them, and none is read past its end (each prefix sits in a buffer of exactly its size, which
// the sanitizer builds check).
TEST(MimeSniff, CutContainersAreNotRecognised) {
  struct Sample {
    std::string body;
    std::string_view type;
  };
  const Sample samples[] = {
      {"\x00\x00\x00\x18"
       "ftypXXXX\x00\x00\x00\x00YYYYmp42"s,
       "video/mp4"},
      {"\x1A\x45\xDF\xA3\xA3\x42\x86\x81\x01\x42\x82\x84webm"s, "video/webm"},
      {"\x1A\x45\xDF\xA3\x42\x82\x88matroska"s, "video/x-matroska"},
      {"PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
       "\x14\x00\x00\x00\x14\x00\x00\x00\x08\x00\x00\x00mimetype"
       "application/epub+zip"s,
       "application/epub+zip"},
      {"PK\x03\x04\x14\x00\x08\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00"
       "\x00\x00\x00\x00\x00\x00\x00\x00\x13\x00\x00\x00[Content_Types].xml"
       "PK\x03\x04\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
       "\x00\x00\x00\x00\x00\x00\x00\x00\x09\x00\x00\x00ppt/a.xml"s,
       "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"\xFF\xFB\x90\x00"s + std::string(413, '\0') + "\xFF\xFB\x90\x00"s, "audio/mpeg"},
      {"\xCA\xFE\xBA\xBE\x00\x00\x00\x34"s, "application/java-vm"},
      {std::string(34, '\x01') + "LP", "application/vnd.ms-fontobject"},
      {std::string(257, '\0') + "ustar", "application/x-tar"},
  };
  for (const Sample& s : samples) {
    const std::vector<std::uint8_t> whole(s.body.begin(), s.body.end());
    ASSERT_EQ(sniff_mime_type(whole), s.type);
    for (std::size_t n = 0; n < whole.size(); ++n) {
      const std::vector<std::uint8_t> cut(whole.begin(),
                                          whole.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_NE(sniff_mime_type(cut), s.type) << s.type << " from " << n << " bytes";
    }
  }
}

}  // namespace
}  // namespace duvrel::net
