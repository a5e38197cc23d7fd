#pragma once
// The writing end of a FIFO that the program under test reads, opened without waiting once
// the program has the reading end open.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

namespace merv::testing {

class FifoWriter {
 public:
  explicit FifoWriter(std::filesystem::path path) : path_(std::move(path)) {
    made_ = mkfifo(path_.c_str(), 0600) == 0;
  }
  ~FifoWriter() { close(); }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

  bool made() const { return made_; }
  bool isOpen() const { return fd_ >= 0; }
  // Opens the FIFO when a reader waits on it, and writes `bytes`; false while none does.
  bool openAndWrite(const std::string& bytes) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd_ < 0) return false;
    fcntl(fd_, F_SETFL, 0);
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Whether the reader has taken every byte written.
  bool allRead() const {
    int unread = 0;
    return fd_ >= 0 && ioctl(fd_, FIONREAD, &unread) == 0 && unread == 0;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::filesystem::path path_;
  bool made_ = false;
  int fd_ = -1;
};

}  // namespace merv::testing
