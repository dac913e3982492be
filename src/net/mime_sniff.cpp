#include "net/mime_sniff.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "net/ascii.h"

namespace duvrel::net {
namespace {

using namespace std::string_view_literals;
using Bytes = std::span<const std::uint8_t>;
using Type = std::optional<std::string_view>;

// ---- byte helpers ---------------------------------------------------------------------------

bool has(Bytes b, std::size_t offset, std::size_t n) {
  return offset <= b.size() && b.size() - offset >= n;
}

// `pattern` at `offset`; with a mask, each byte is ANDed with the mask byte before comparing.
bool matches(Bytes b, std::size_t offset, std::string_view pattern, std::string_view mask = {}) {
  if (!has(b, offset, pattern.size())) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    std::uint8_t x = b[offset + i];
    if (!mask.empty()) x &= static_cast<std::uint8_t>(mask[i]);
    if (x != static_cast<std::uint8_t>(pattern[i])) return false;
  }
  return true;
}

std::uint32_t be32(Bytes b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
std::uint32_t le16(Bytes b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8;
}
std::uint32_t le32(Bytes b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

std::string_view text(Bytes b, std::size_t at, std::size_t n) {
  return {reinterpret_cast<const char*>(b.data() + at), n};
}

// ---- the standard's text signatures ---------------------------------------------------------

bool is_sniff_whitespace(std::uint8_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

std::size_t skip_whitespace(Bytes b) {
  std::size_t i = 0;
  while (i < b.size() && is_sniff_whitespace(b[i])) ++i;
  return i;
}

// Letters compare without regard to case (the standard's 0xDF mask); every signature is ended
// by a tag-terminating byte, a space or ">".
constexpr std::string_view kHtmlSignatures[] = {"<!DOCTYPE HTML",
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

Type html(Bytes b) {
  const Bytes header = b.first(std::min(b.size(), kSniffHeaderBytes));
  const std::size_t s = skip_whitespace(header);
  for (std::string_view sig : kHtmlSignatures) {
    if (!has(header, s, sig.size() + 1)) continue;
    const bool same = ascii_iequals(text(header, s, sig.size()), sig);
    const std::uint8_t end = header[s + sig.size()];
    if (same && (end == 0x20 || end == 0x3E)) return "text/html";
  }
  return std::nullopt;
}

Type xml(Bytes b) {
  const Bytes header = b.first(std::min(b.size(), kSniffHeaderBytes));
  if (matches(header, skip_whitespace(header), "<?xml")) return "text/xml";
  return std::nullopt;
}

// ---- formats a fixed pattern cannot tell apart ----------------------------------------------

// ISO base media files: an "ftyp" box whose brands name the format.
Type iso_media(Bytes b) {
  if (!has(b, 0, 12) || !matches(b, 4, "ftyp")) return std::nullopt;
  const std::uint32_t box = be32(b, 0);
  if (box < 12 || box % 4 != 0 || box > b.size()) return std::nullopt;
  struct Brand {
    std::string_view brand;  // compared on its length, so "3gp" covers "3gp4", "3gp5", ...
    std::string_view type;
  };
  static constexpr Brand kBrands[] = {
      {"avif", "image/avif"},
      {"avis", "image/avif"},
      {"heic", "image/heic"},
      {"heix", "image/heic"},
      {"heim", "image/heic"},
      {"heis", "image/heic"},
      {"hevc", "image/heic-sequence"},
      {"hevx", "image/heic-sequence"},
      {"mif1", "image/heif"},
      {"msf1", "image/heif-sequence"},
      {"crx ", "image/x-canon-cr3"},
      {"M4A ", "audio/mp4"},
      {"M4B ", "audio/mp4"},
      {"M4P ", "audio/mp4"},
      {"M4V ", "video/x-m4v"},
      {"qt  ", "video/quicktime"},
      {"3gp", "video/3gpp"},
      {"3g2", "video/3gpp2"},
      {"mp4", "video/mp4"},
      {"iso", "video/mp4"},
  };
  auto classify = [&](std::size_t at) -> Type {
    for (const Brand& br : kBrands) {
      if (text(b, at, br.brand.size()) == br.brand) return br.type;
    }
    return std::nullopt;
  };
  if (Type t = classify(8)) return t;
  for (std::size_t at = 16; at + 4 <= box; at += 4) {
    if (Type t = classify(at)) return t;
  }
  return std::nullopt;
}

// EBML (Matroska, WebM): the DocType element within the first few bytes says which.
Type ebml(Bytes b) {
  if (!matches(b, 0, "\x1A\x45\xDF\xA3")) return std::nullopt;
  for (std::size_t i = 4; i + 1 < b.size() && i < 38; ++i) {
    if (b[i] != 0x42 || b[i + 1] != 0x82) continue;
    const std::size_t size_at = i + 2;
    if (size_at >= b.size() || b[size_at] == 0) return std::nullopt;
    std::size_t size_len = 1;
    while (!(b[size_at] & (0x80 >> (size_len - 1)))) ++size_len;
    const std::size_t doc = size_at + size_len;
    if (matches(b, doc, "webm")) return "video/webm";
    if (matches(b, doc, "matroska")) return "video/x-matroska";
    return std::nullopt;
  }
  return std::nullopt;
}

// Length of the MPEG audio frame whose header is at `at`, or 0 if there is no valid header.
std::size_t mpeg_audio_frame(Bytes b, std::size_t at) {
  if (!has(b, at, 4) || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) return 0;
  const unsigned version = (b[at + 1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const unsigned layer = (b[at + 1] >> 1) & 3;    // 1: III, 2: II, 3: I
  const unsigned rate_index = b[at + 2] >> 4;
  const unsigned freq_index = (b[at + 2] >> 2) & 3;
  const unsigned padding = (b[at + 2] >> 1) & 1;
  if (version == 1 || layer == 0 || rate_index == 0 || rate_index == 15 || freq_index == 3)
    return 0;
  static constexpr unsigned kRates[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // v1 layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // v1 layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // v1 layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // v2 layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // v2 layers II, III
  };
  static constexpr unsigned kFrequencies[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  const bool v1 = version == 3;
  const unsigned table = v1 ? 3 - layer : (layer == 3 ? 3 : 4);
  const unsigned long bitrate = kRates[table][rate_index] * 1000ul;
  const unsigned long frequency = kFrequencies[version][freq_index];
  if (layer == 3) return (12 * bitrate / frequency + padding) * 4;
  if (layer == 1 && !v1) return 72 * bitrate / frequency + padding;
  return 144 * bitrate / frequency + padding;
}

// MPEG audio without an ID3 tag: two frames in a row.
Type mp3(Bytes b) {
  const std::size_t first = mpeg_audio_frame(b, 0);
  if (first != 0 && mpeg_audio_frame(b, first) != 0) return "audio/mpeg";
  return std::nullopt;
}

// AAC in ADTS frames: the frame sync with layer bits 00 (MPEG audio has a non-zero layer).
Type adts(Bytes b) {
  if (has(b, 0, 7) && b[0] == 0xFF && (b[1] & 0xF6) == 0xF0 && ((b[2] >> 2) & 0xF) < 13) {
    return "audio/aac";
  }
  return std::nullopt;
}

// Documents stored as ZIP archives. OpenDocument and EPUB files start with an uncompressed
// "mimetype" entry naming their type; Office Open XML files are told apart by their part names.
Type zip_document(Bytes b) {
  if (!matches(b, 0, "PK\x03\x04") || !has(b, 0, 30)) return std::nullopt;
  static constexpr std::string_view kDeclared[] = {
      "application/vnd.oasis.opendocument.text",
      "application/vnd.oasis.opendocument.spreadsheet",
      "application/vnd.oasis.opendocument.presentation",
      "application/vnd.oasis.opendocument.graphics",
      "application/vnd.oasis.opendocument.formula",
      "application/vnd.oasis.opendocument.chart",
      "application/epub+zip",
  };
  const std::size_t name_len = le16(b, 26);
  const std::size_t extra_len = le16(b, 28);
  if (!has(b, 30, name_len)) return std::nullopt;
  const std::string_view first_name = text(b, 30, name_len);
  if (first_name == "mimetype" && le16(b, 8) == 0) {
    const std::size_t at = 30 + name_len + extra_len;
    const std::size_t size = le32(b, 18);
    if (!has(b, at, size)) return std::nullopt;
    for (std::string_view declared : kDeclared) {
      if (text(b, at, size) == declared) return declared;
    }
    return std::nullopt;
  }
  if (first_name != "[Content_Types].xml" && first_name.substr(0, 6) != "_rels/" &&
      first_name.substr(0, 9) != "docProps/") {
    return std::nullopt;
  }
  struct Part {
    std::string_view folder;
    std::string_view type;
  };
  static constexpr Part kParts[] = {
      {"word/", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xl/", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"ppt/", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
  };
  // Walk the local file headers near the start; entries written with a data descriptor carry no
  // size, so the next header is then searched for.
  constexpr std::size_t kScanBytes = 8192;
  const Bytes scan = b.first(std::min(b.size(), kScanBytes));
  std::size_t at = 0;
  for (int entry = 0; entry < 64 && matches(scan, at, "PK\x03\x04") && has(scan, at, 30); ++entry) {
    const std::size_t n = le16(scan, at + 26);
    if (!has(scan, at + 30, n)) break;
    const std::string_view name = text(scan, at + 30, n);
    for (const Part& part : kParts) {
      if (name.substr(0, part.folder.size()) == part.folder) return part.type;
    }
    const std::size_t data = at + 30 + n + le16(scan, at + 28);
    const std::size_t size = le32(scan, at + 18);
    if ((le16(scan, at + 6) & 0x8) != 0 && size == 0) {
      const std::string_view rest = text(scan, at + 4, scan.size() - at - 4);
      const std::size_t next = rest.find("PK\x03\x04"sv);
      if (next == std::string_view::npos) break;
      at += 4 + next;
    } else {
      if (!has(scan, data, size)) break;
      at = data + size;
    }
  }
  return std::nullopt;
}

// Java class files and universal Mach-O binaries share their magic number; a class file's
// version follows it, where a universal binary has its (small) architecture count.
Type cafebabe(Bytes b) {
  if (!matches(b, 0, "\xCA\xFE\xBA\xBE") || !has(b, 0, 8)) return std::nullopt;
  return be32(b, 4) < 45 ? "application/x-mach-binary" : "application/java-vm";
}

// ---- the table --------------------------------------------------------------------------------

using Matcher = Type (*)(Bytes);

struct Rule {
  std::string_view type;
  std::string_view pattern;
  std::size_t offset = 0;
  std::string_view mask = {};
  Matcher matcher = nullptr;
};

constexpr Rule by(Matcher m) { return Rule{{}, {}, 0, {}, m}; }

constexpr std::string_view kRiffMask = "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv;
constexpr std::string_view kFormMask = kRiffMask;

// In order; the first match wins, so more specific signatures stand before general ones
// (Office and OpenDocument before ZIP, a Canon raw image before TIFF, ...).
constexpr Rule kRules[] = {
    // Text formats of the standard, with their scriptable types first.
    by(html),
    by(xml),
    {"application/pdf", "%PDF-"},
    {"application/postscript", "%!PS-Adobe-"},
    {"text/plain", "\xFE\xFF"},
    {"text/plain", "\xFF\xFE"},
    {"text/plain", "\xEF\xBB\xBF"},

    // Images.
    {"image/x-icon", "\x00\x00\x01\x00"sv},
    {"image/x-icon", "\x00\x00\x02\x00"sv},
    {"image/bmp", "BM"},
    {"image/gif", "GIF87a"},
    {"image/gif", "GIF89a"},
    {"image/webp", "RIFF\x00\x00\x00\x00WEBPVP"sv, 0,
     "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv},
    {"image/png", "\x89PNG\r\n\x1A\n"},
    {"image/jpeg", "\xFF\xD8\xFF"},
    {"image/x-canon-cr2", "II*\x00\x10\x00\x00\x00\x43\x52"sv},
    {"image/tiff", "II*\x00"sv},
    {"image/tiff", "MM\x00*"sv},
    {"image/vnd.adobe.photoshop", "8BPS"},
    {"image/jxl", "\xFF\x0A"},
    {"image/jxl", "\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A"sv},
    {"image/jp2", "\x00\x00\x00\x0CjP  \x0D\x0A\x87\x0A"sv},
    {"image/vnd-ms.dds", "DDS "},
    {"image/x-icns", "icns"},
    {"image/x-exr", "\x76\x2F\x31\x01"},
    {"image/qoi", "qoif"},

    // Audio and video; ISO media files (MP4, HEIF, AVIF, ...) by their brands.
    {"audio/basic", ".snd"},
    {"audio/aiff",
     "FORM\x00\x00\x00\x00"
     "AIFF"sv,
     0, kFormMask},
    {"audio/mpeg", "ID3"},
    {"application/ogg", "OggS\x00"sv},
    {"audio/midi", "MThd\x00\x00\x00\x06"sv},
    {"video/avi",
     "RIFF\x00\x00\x00\x00"
     "AVI "sv,
     0, kRiffMask},
    {"audio/wave", "RIFF\x00\x00\x00\x00WAVE"sv, 0, kRiffMask},
    by(iso_media),
    {"video/quicktime", "moov", 4},
    by(ebml),
    by(mp3),
    by(adts),
    {"audio/flac", "fLaC"},
    {"audio/amr", "#!AMR\n"},
    {"audio/x-caf", "caff"},
    {"audio/x-wavpack", "wvpk"},
    {"audio/x-ape", "MAC "},
    {"video/x-flv", "FLV\x01"},
    {"video/mpeg", "\x00\x00\x01\xBA"sv},
    {"video/mpeg", "\x00\x00\x01\xB3"sv},
    {"video/x-ms-asf", "\x30\x26\xB2\x75\x8E\x66\xCF\x11"},

    // Fonts.
    {"font/woff", "wOFF"},
    {"font/woff2", "wOF2"},
    {"font/ttf", "\x00\x01\x00\x00"sv},
    {"font/otf", "OTTO"},
    {"font/collection", "ttcf"},
    {"application/vnd.ms-fontobject", "LP", 34},

    // Documents.
    {"application/rtf", "{\\rtf"},
    {"application/x-cfb", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"},
    by(zip_document),
    {"application/vnd.sqlite3", "SQLite format 3\x00"sv},

    // Archives and compressed data.
    {"application/x-gzip", "\x1F\x8B\x08"},
    {"application/zip", "PK\x03\x04"},
    {"application/zip", "PK\x05\x06"},
    {"application/zip", "PK\x07\x08"},
    {"application/x-rar-compressed", "Rar!\x1A\x07\x00"sv},
    {"application/x-rar-compressed", "Rar!\x1A\x07\x01\x00"sv},
    {"application/x-7z-compressed", "7z\xBC\xAF\x27\x1C"},
    {"application/x-bzip2", "BZh"},
    {"application/x-xz",
     "\xFD"
     "7zXZ\x00"sv},
    {"application/zstd", "\x28\xB5\x2F\xFD"},
    {"application/x-lz4", "\x04\x22\x4D\x18"},
    {"application/x-lzip", "LZIP"},
    {"application/x-compress", "\x1F\x9D"},
    {"application/x-tar", "ustar", 257},
    {"application/vnd.ms-cab-compressed", "MSCF\x00\x00\x00\x00"sv},
    {"application/vnd.debian.binary-package", "!<arch>\ndebian-binary"},
    {"application/x-archive", "!<arch>\n"},
    {"application/x-rpm", "\xED\xAB\xEE\xDB"},

    // Executables and binary code.
    {"application/vnd.microsoft.portable-executable", "MZ"},
    {"application/x-executable",
     "\x7F"
     "ELF"},
    {"application/x-mach-binary", "\xFE\xED\xFA\xCE"},
    {"application/x-mach-binary", "\xFE\xED\xFA\xCF"},
    {"application/x-mach-binary", "\xCE\xFA\xED\xFE"},
    {"application/x-mach-binary", "\xCF\xFA\xED\xFE"},
    by(cafebabe),
    {"application/wasm",
     "\x00"
     "asm"sv},
    {"application/vnd.android.dex", "dex\n"},
    {"application/x-ms-shortcut", "\x4C\x00\x00\x00\x01\x14\x02\x00"sv},
};

}  // namespace

std::optional<std::string_view> sniff_mime_type(std::span<const std::uint8_t> bytes) {
  for (const Rule& rule : kRules) {
    if (rule.matcher != nullptr) {
      if (Type t = rule.matcher(bytes)) return t;
    } else if (matches(bytes, rule.offset, rule.pattern, rule.mask)) {
      return rule.type;
    }
  }
  return std::nullopt;
}

}  // namespace duvrel::net
