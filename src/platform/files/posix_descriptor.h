#pragma once
// What the POSIX files and their replacement share: names as paths, the identity and kind of a
// file from its status, and an open descriptor that closes itself. Inside src/platform/files
// only.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/files/file_system.h"
#include "platform/process/errno_failures.h"

namespace merv::posix_files {

inline constexpr mode_t kNewFileMode = 0666;
inline constexpr int kClosed = -1;

inline FileIdentity identityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

inline FileFacts::Kind kindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return FileFacts::Kind::Regular;
  if (S_ISDIR(status.st_mode)) return FileFacts::Kind::Directory;
  return FileFacts::Kind::Other;  // a FIFO, a device ...
}

inline struct stat statusOf(int fd, FileOperation operation, const std::string& path) {
  struct stat status{};
  if (fstat(fd, &status) != 0) raiseErrno(operation, errno, path);
  return status;
}

// One open descriptor, closed when the holder ends unless closed before.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ != kClosed) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = kClosed; }
  Descriptor& operator=(Descriptor&&) = delete;

  int get() const { return fd_; }
  // Closes the descriptor; gives the errno of a failed close, or 0. An interrupted close has
  // still released the descriptor on Linux and is not retried.
  int close() {
    int result = ::close(fd_);
    fd_ = kClosed;
    return result == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_;
};

}  // namespace merv::posix_files
