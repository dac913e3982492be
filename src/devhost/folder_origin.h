// A web origin answered from a folder on disk, for `duvrel-devhost --serve DIR`: the study
// service's developers see their files at the service's real origin, inside the web view, with
// the bridge and the local origin as in production.
//
// The paths and answers are the folder-site router's (net/folder_site.h). Nothing outside the
// folder is ever read: net::folder_relative_path refuses every path that could step out before
// the file system is asked, and the kernel resolves the rest beneath the folder (a symlink
// leading out of it, or any absolute symlink, fails to open).
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "net/http.h"

namespace duvrel::devhost {

class FolderOrigin {
 public:
  // `origin` is the scheme, host and port the folder answers for ("https://host"), without a
  // trailing slash. Fails when `folder` is not a readable folder.
  static Result<FolderOrigin> open(const std::string& folder, std::string origin);
  FolderOrigin(FolderOrigin&& other) noexcept;
  FolderOrigin& operator=(FolderOrigin&& other) noexcept;
  FolderOrigin(const FolderOrigin&) = delete;
  FolderOrigin& operator=(const FolderOrigin&) = delete;
  ~FolderOrigin();

  const std::string& origin() const { return origin_; }
  // Whether `url` belongs to this origin.
  bool owns(std::string_view url) const;
  // The answer to a request whose URL this origin owns. Reads the file anew every time, so edits
  // show on reload.
  net::Response answer(const net::Request& request) const;

 private:
  FolderOrigin(int folder_fd, std::string origin)
      : folder_fd_(folder_fd), origin_(std::move(origin)) {}

  int folder_fd_ = -1;
  std::string origin_;
};

}  // namespace duvrel::devhost
