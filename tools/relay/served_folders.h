// Folders the relay answers for web origins, on the runtime's behalf: the runtime pauses a request
// to a served origin, lets the program's handlers have it first, and then sends the relay
//   {"relay":"serve","requestId":ID,"url":URL,"method":METHOD}
// instead of a DevTools command. The relay answers it from the folder with the development host's
// --serve code (the folder-site router, paths opened with the kernel confining them to the
// folder) by a Fetch.fulfillRequest of its own, whose id is negative so that it is never one of
// the runtime's; the runtime drops the reply as one it did not ask for. Under Wine no Windows-side
// check could keep a Unix symbolic link from leading out of the folder; here the kernel does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "devhost/folder_origin.h"

namespace duvrel::relay {

class ServedFolders {
 public:
  // `pairs` are ORIGIN=FOLDER as given on the command line.
  static Result<ServedFolders> open(const std::vector<std::string>& pairs);

  // Whether `message` (from the runtime) is a request for the relay.
  static bool is_request(std::string_view message);
  // The command for the browser that answers it: the folder's answer, or the request let go on
  // when no folder owns its URL. Nothing when the request cannot be read.
  std::optional<std::string> answer(std::string_view message);

 private:
  std::vector<devhost::FolderOrigin> folders_;
  std::int64_t next_id_ = -1;
};

}  // namespace duvrel::relay
