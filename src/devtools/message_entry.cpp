#include "devtools/message_entry.h"

namespace duvrel::devtools {

std::string_view message_entry_script() { return scripts::message_entry; }

std::optional<PostedMessage> read_posted_message(std::string_view payload) {
  if (payload.empty() || (payload[0] != 's' && payload[0] != 'j')) return std::nullopt;
  return PostedMessage{payload[0] == 's', payload.substr(1)};
}

}  // namespace duvrel::devtools
