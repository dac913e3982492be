#include "devtools/json.h"

#include "net/json_escapes.h"

namespace duvrel::devtools {

std::optional<Json> parse_json(std::string_view text) {
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    // Rare, so the repair pass costs nothing on the usual path.
    const std::string repaired = net::repair_lone_surrogates(text);
    if (repaired.size() == text.size() && repaired == text) return std::nullopt;
    value = Json::parse(repaired, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
  }
  return value;
}

}  // namespace duvrel::devtools
