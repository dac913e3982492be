#include "devhost/folder_origin.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "net/folder_path.h"

namespace duvrel::devhost {
namespace {

// Files are carried to the browser base64-encoded inside one protocol message.
constexpr off_t kLargestFile = 64 * 1024 * 1024;

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Opens `path` below the folder; the kernel refuses any step that would leave it.
int open_beneath(int folder_fd, const std::string& path) {
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a FIFO must not block us
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do {
    fd = ::syscall(SYS_openat2, folder_fd, path.empty() ? "." : path.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  return static_cast<int>(fd);
}

net::Response text_answer(std::uint16_t status, std::string_view text) {
  net::Response response;
  response.status = status;
  response.headers.append("Content-Type", "text/plain; charset=utf-8");
  response.headers.append("Cache-Control", "no-store");
  response.body.assign(text.begin(), text.end());
  return response;
}

enum class Found { file, folder, missing, failed };

struct Opened {
  Found found = Found::missing;
  int fd = -1;
};

Opened open_entry(int folder_fd, const std::string& path) {
  const int fd = open_beneath(folder_fd, path);
  if (fd < 0) return {errno == ENOENT || errno == ENOTDIR ? Found::missing : Found::failed, -1};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return {Found::failed, -1};
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return {Found::folder, -1};
  }
  if (!S_ISREG(info.st_mode)) {  // devices, sockets, FIFOs: nothing a page should get
    ::close(fd);
    return {Found::missing, -1};
  }
  return {Found::file, fd};
}

Result<std::vector<std::uint8_t>> read_all(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return make_error(std::strerror(errno));
  if (info.st_size > kLargestFile) return make_error("file larger than 64 MiB");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(std::strerror(errno));
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > static_cast<std::size_t>(kLargestFile)) {
      return make_error("file larger than 64 MiB");
    }
  }
  return bytes;
}

}  // namespace

Result<FolderOrigin> FolderOrigin::open(const std::string& folder, std::string origin) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return make_error(folder + ": " + std::strerror(errno));
  FolderOrigin served(fd, std::move(origin));
  // Without openat2 (Linux before 5.6) paths could not be confined to the folder.
  const int probe = open_beneath(fd, "");
  if (probe < 0) {
    return make_error(folder + ": cannot open files confined to it: " + std::strerror(errno));
  }
  ::close(probe);
  return served;
}

FolderOrigin::FolderOrigin(FolderOrigin&& other) noexcept
    : folder_fd_(std::exchange(other.folder_fd_, -1)), origin_(std::move(other.origin_)) {}

FolderOrigin& FolderOrigin::operator=(FolderOrigin&& other) noexcept {
  if (this != &other) {
    if (folder_fd_ >= 0) ::close(folder_fd_);
    folder_fd_ = std::exchange(other.folder_fd_, -1);
    origin_ = std::move(other.origin_);
  }
  return *this;
}

FolderOrigin::~FolderOrigin() {
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

bool FolderOrigin::owns(std::string_view url) const {
  return url.size() > origin_.size() && url.substr(0, origin_.size()) == origin_ &&
         url[origin_.size()] == '/';
}

net::Response FolderOrigin::answer(const net::Request& request) const {
  if (request.method != "GET" && request.method != "HEAD") {
    net::Response refused = text_answer(405, "only GET and HEAD are served from the folder\n");
    refused.headers.append("Allow", "GET, HEAD");
    return refused;
  }
  std::string_view path = std::string_view(request.url).substr(origin_.size());
  const std::size_t query = path.find_first_of("?#");
  const std::string_view query_text =
      query == std::string_view::npos ? std::string_view() : path.substr(query);
  path = path.substr(0, query);
  const std::string not_found = "not found: " + std::string(path) + "\n";

  const std::optional<std::string> relative = net::folder_relative_path(path);
  if (!relative) return text_answer(404, not_found);

  std::string file = *relative;
  Opened entry = open_entry(folder_fd_, file);
  if (entry.found == Found::folder) {
    if (!ends_with(path, "/")) {
      // Relative links in the folder's page must resolve inside the folder.
      net::Response moved = text_answer(301, "");
      moved.headers.append("Location", std::string(path) + "/" + std::string(query_text));
      return moved;
    }
    file = file.empty() ? "index.html" : file + "/index.html";
    entry = open_entry(folder_fd_, file);
    if (entry.found == Found::folder) entry.found = Found::missing;
  } else if (entry.found == Found::missing && !file.empty() && !ends_with(path, "/")) {
    // Clean addresses: /home answers home.html.
    file += ".html";
    entry = open_entry(folder_fd_, file);
    if (entry.found == Found::folder) entry.found = Found::missing;
  }
  // Whatever could not be opened (a step out of the folder included) is simply not there.
  if (entry.found != Found::file) return text_answer(404, not_found);

  auto bytes = read_all(entry.fd);
  ::close(entry.fd);
  if (!bytes) return text_answer(500, bytes.error().message + "\n");
  net::Response response;
  response.headers.append("Content-Type", std::string(net::folder_content_type(file)));
  // Edits in the folder show on the next reload.
  response.headers.append("Cache-Control", "no-store");
  if (request.method == "GET") response.body = std::move(bytes).value();
  return response;
}

}  // namespace duvrel::devhost
