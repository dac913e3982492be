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

#include "net/folder_site.h"

namespace duvrel::devhost {
namespace {

// Files are carried to the browser base64-encoded inside one protocol message.
constexpr off_t kLargestFile = 64 * 1024 * 1024;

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
  std::string_view path = std::string_view(request.url).substr(origin_.size());
  const std::size_t query = path.find_first_of("?#");
  const std::string_view query_text =
      query == std::string_view::npos ? std::string_view() : path.substr(query);
  path = path.substr(0, query);
  return net::answer_from_folder(request.method, path, query_text, [this](const std::string& file) {
    net::FolderEntry entry;
    const Opened opened = open_entry(folder_fd_, file);
    if (opened.found == Found::folder) entry.kind = net::FolderEntry::Kind::folder;
    if (opened.found == Found::failed) entry.kind = net::FolderEntry::Kind::refused;
    if (opened.found != Found::file) return entry;
    entry.kind = net::FolderEntry::Kind::file;
    auto bytes = read_all(opened.fd);
    ::close(opened.fd);
    if (bytes) {
      entry.bytes = std::move(bytes).value();
    } else {
      entry.error = bytes.error().message;
    }
    return entry;
  });
}

}  // namespace duvrel::devhost
