#pragma once
// The files of the real machine. Names are code page 437 and become UTF-8 paths (merv's names,
// typed as text), or are paths as they stand (merv-catalogue's, given as bytes); each open
// file holds one descriptor, closed when the file object ends.

#include <functional>

#include "platform/files/file_system.h"

namespace merv {

class PosixFileSystem final : public FileSystem {
 public:
  // Called before an open or a read waits for what is not there yet (the other end of a FIFO,
  // data from a pipe, room in a pipe), so that the screen shows what merv wrote before it.
  using BeforeWaiting = std::function<void()>;

  enum class Names { CodePage437, AsGiven };

  explicit PosixFileSystem(BeforeWaiting beforeWaiting = {}, Names names = Names::CodePage437)
      : beforeWaiting_(std::move(beforeWaiting)), names_(names) {}

  std::unique_ptr<InputFile> openForReading(const std::string& name) override;
  std::unique_ptr<OutputFile> createForWriting(const std::string& name) override;
  std::unique_ptr<OutputFile> holdForWriting(const std::string& name) override;
  std::unique_ptr<OutputFile> createNew(const std::string& name) override;
  // posix_folder_listing.cc
  std::unique_ptr<FolderListing> listFolder(const std::string& name) override;
  std::unique_ptr<InputFile> openRecordFile(const std::string& name) override;
  std::optional<FileIdentity> identify(const std::string& name) override;
  FileFacts inspect(const std::string& name) override;
  FileFacts inspectStandardInput() override;
  std::unique_ptr<OutputFile> standardOutput() override;
  std::unique_ptr<OutputFile> createByPath(const std::string& path) override;
  std::optional<FileIdentity> identifyByPath(const std::string& path) override;
  // An ending signal or the break ends the wait of an open or a read with TerminationRequested.
  std::string readToEnd(const std::string& name, std::size_t most) override;
  // Before the rename, an ending signal ends the work with TerminationRequested, the file as
  // it was; once the rename is done, the replacement is.
  std::unique_ptr<HeldForReplacement> holdForReplacement(const std::string& name) override;
  std::unique_ptr<OutputFile> openExisting(const std::string& name) override;
  FileFacts inspectStandardOutput() override;
  std::string currentFolderName() override;

 private:
  std::string pathOf(const std::string& name) const;

  BeforeWaiting beforeWaiting_;
  Names names_;
};

}  // namespace merv
