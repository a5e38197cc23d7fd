#pragma once
// A file's bytes, read once, handed on in place of the file: merv.par as a scripted run's
// checks read it, so that the run starts with the very text that was checked, whether merv.par
// is a disk file or a FIFO that gives its text only once.

#include <algorithm>
#include <string>

#include "platform/files/file_system.h"

namespace merv {

class HeldTextFile final : public InputFile {
 public:
  HeldTextFile(std::string bytes, FileIdentity identity)
      : bytes_(std::move(bytes)), identity_(identity) {}

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t held = offset < bytes_.size()
                           ? std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(offset))
                           : 0;
    std::copy_n(bytes_.data() + std::min<std::uint64_t>(offset, bytes_.size()), held, buffer);
    std::fill(buffer + held, buffer + size, '\0');
    return held;
  }
  std::uint64_t length() override { return bytes_.size(); }
  FileIdentity identity() const override { return identity_; }

 private:
  std::string bytes_;
  FileIdentity identity_;
};

}  // namespace merv
