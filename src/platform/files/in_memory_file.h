#pragma once
// Bytes made or read before, held in memory and handed on in place of a file: a medium's
// listing, read as a compare file of the medium's identity, and merv.par's text as a
// scripted run's checks read it, so that the run starts with the very text that was checked,
// whether merv.par is a disk file or a FIFO that gives its text only once.

#include <cstdint>
#include <string>

#include "platform/files/file_system.h"

namespace merv {

class InMemoryFile final : public InputFile {
 public:
  InMemoryFile(std::string bytes, FileIdentity identity)
      : bytes_(std::move(bytes)), identity_(identity) {}
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override;
  std::uint64_t length() override { return bytes_.size(); }
  FileIdentity identity() const override { return identity_; }

 private:
  std::string bytes_;
  FileIdentity identity_;
};

}  // namespace merv
