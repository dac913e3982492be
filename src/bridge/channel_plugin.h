// The channel plugin: serves `fetch` in its reserved group, handing a page the data the
// application stored for a channel id (large or streamed results). This program stores none.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "bridge/plugin_registry.h"

namespace duvrel::bridge {

class ChannelStore {
 public:
  void put(std::uint32_t id, std::vector<std::uint8_t> data);
  // Removes and returns the data stored for `id`.
  std::optional<std::vector<std::uint8_t>> take(std::uint32_t id);

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> data_;
};

// `fetch`: the channel id comes from the channel-id header.
InvokeReply channel_fetch(const InvokeRequest& request, ChannelStore& store);

Plugin make_channel_plugin(std::shared_ptr<ChannelStore> store);

}  // namespace duvrel::bridge
