#include "net/extension_types.h"

namespace duvrel::net {
namespace {

using enum ExtensionUse;

constexpr ExtensionType kTypes[] = {
    {"css", "text/css", text},
    {"less", "text/css", text},
    {"sass", "text/css", text},
    {"styl", "text/css", text},
    {"csv", "text/csv", text},
    {"html", "text/html", text},
    {"js", "text/javascript", text},
    {"mjs", "text/javascript", text},
    {"json", "application/json", text},
    {"jsonld", "application/ld+json", text},
    {"svg", "image/svg+xml", text},
    {"txt", "text/plain", text},

    {"bin", "application/octet-stream", fallback},
    {"ico", "image/vnd.microsoft.icon", fallback},
    {"mp4", "video/mp4", fallback},
    {"rtf", "application/rtf", fallback},

    {"htm", "text/html", folder},
    {"map", "application/json", folder},
    {"webmanifest", "application/manifest+json", folder},
    {"xml", "application/xml", folder},
    {"png", "image/png", folder},
    {"jpg", "image/jpeg", folder},
    {"jpeg", "image/jpeg", folder},
    {"gif", "image/gif", folder},
    {"webp", "image/webp", folder},
    {"avif", "image/avif", folder},
    {"woff", "font/woff", folder},
    {"woff2", "font/woff2", folder},
    {"ttf", "font/ttf", folder},
    {"otf", "font/otf", folder},
    {"wasm", "application/wasm", folder},
    {"pdf", "application/pdf", folder},
    {"mp3", "audio/mpeg", folder},
    {"ogg", "audio/ogg", folder},
    {"wav", "audio/wav", folder},
    {"webm", "video/webm", folder},
};

}  // namespace

const ExtensionType* find_extension_type(std::string_view extension) {
  for (const ExtensionType& e : kTypes) {
    if (e.extension == extension) return &e;
  }
  return nullptr;
}

}  // namespace duvrel::net
