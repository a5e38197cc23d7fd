#pragma once
// The files of the real machine. Names are code page 437 and become UTF-8 paths; each open
// file holds one descriptor, closed when the file object ends.

#include "platform/file_system.h"

namespace merv {

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& name) override;
  std::unique_ptr<OutputFile> createForWriting(const std::string& name) override;
  std::unique_ptr<InputFile> openRecordFile(const std::string& name) override;
  std::optional<FileIdentity> identify(const std::string& name) override;
  FileFacts inspect(const std::string& name) override;
  // A signal that asks the process to stop (signals::installStopRequests) ends the wait of
  // an open or a read with StopRequested.
  std::string readToEnd(const std::string& name, std::size_t most) override;
  // Before the rename, a signal that asks the process to stop ends the work with
  // StopRequested, the file as it was.
  void replaceFile(const std::string& name, std::string_view bytes) override;
};

}  // namespace merv
