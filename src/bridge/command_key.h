// How a page names a command: "plugin:<group>|<command>" for a group command, anything else for
// an application command.
#pragma once

#include <string_view>

#include "bridge/page_names.h"

namespace duvrel::bridge {

inline constexpr std::string_view kPluginPrefix = "plugin:";

static_assert(kChannelFetchKey.substr(0, kPluginPrefix.size()) == kPluginPrefix &&
                  kChannelFetchKey.substr(kPluginPrefix.size(), kChannelGroup.size()) ==
                      kChannelGroup &&
                  kChannelFetchKey.substr(kPluginPrefix.size() + kChannelGroup.size()) ==
                      std::string_view("|fetch") &&
                  kChannelFetchCommand == "fetch",
              "the channel-fetch key is plugin:<channel group>|fetch");

struct CommandKey {
  bool group_command = false;
  // For a group command: the text after the prefix up to the first '|' (all of it when there
  // is none), and the text after that '|' up to the next '|' or the end.
  std::string_view group;
  std::string_view command;
};

CommandKey parse_command_key(std::string_view key);

}  // namespace duvrel::bridge
