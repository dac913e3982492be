#include "bridge/channel_plugin.h"

#include <string>
#include <utility>

#include "bridge/header_values.h"
#include "bridge/page_names.h"
#include "bridge/protocol_texts.h"

namespace duvrel::bridge {

void ChannelStore::put(std::uint32_t id, std::vector<std::uint8_t> data) {
  std::lock_guard guard(mutex_);
  data_[id] = std::move(data);
}

std::optional<std::vector<std::uint8_t>> ChannelStore::take(std::uint32_t id) {
  std::lock_guard guard(mutex_);
  auto it = data_.find(id);
  if (it == data_.end()) return std::nullopt;
  std::vector<std::uint8_t> data = std::move(it->second);
  data_.erase(it);
  return data;
}

InvokeReply channel_fetch(const InvokeRequest& request, ChannelStore& store) {
  const std::optional<std::string_view> header = request.headers.get(kChannelIdHeader);
  std::optional<std::uint32_t> id;
  if (header && is_visible_ascii(*header)) id = parse_u32_decimal(*header);
  if (!id) return InvokeReply::failure(std::string(kMissingChannelIdText));
  std::optional<std::vector<std::uint8_t>> data = store.take(*id);
  if (!data) return InvokeReply::failure(std::string(kChannelDataNotFoundText));
  return InvokeReply::success(std::move(*data));
}

Plugin make_channel_plugin(std::shared_ptr<ChannelStore> store) {
  Plugin plugin;
  plugin.name = std::string(kChannelGroup);
  plugin.handle_command =
      [store = std::move(store)](const PluginCall& call) -> std::optional<InvokeReply> {
    if (call.command != kChannelFetchCommand) return std::nullopt;
    return channel_fetch(call.request, *store);
  };
  return plugin;
}

}  // namespace duvrel::bridge
