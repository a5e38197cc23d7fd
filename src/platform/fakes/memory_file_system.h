#pragma once
// Files in memory, for tests, with the faults of a real disk on demand: a full disk, write
// errors after so many bytes, read errors from an offset on, opens and closes that fail.
// Files are shared by name like real ones: what one handle writes, a reader of the same file
// sees at once. A handle keeps its file when the name is removed or given new contents. A file
// open for writing is held as a real one is locked: creating it again is refused as already
// open (55).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/process/errno_failures.h"
#include "platform/files/file_system.h"

namespace merv {

struct MemoryFileState;
struct MemoryNode;

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem();

  std::unique_ptr<InputFile> openForReading(const std::string& name) override;
  std::unique_ptr<OutputFile> createForWriting(const std::string& name) override;
  std::unique_ptr<OutputFile> holdForWriting(const std::string& name) override;
  std::unique_ptr<OutputFile> createNew(const std::string& name) override;
  // The folder's entries are the names "FOLDER/NAME" (for ".", the names without "/"), in the
  // order of their bytes.
  std::unique_ptr<FolderListing> listFolder(const std::string& name) override;
  std::unique_ptr<InputFile> openRecordFile(const std::string& name) override;
  std::optional<FileIdentity> identify(const std::string& name) override;
  FileFacts inspect(const std::string& name) override;
  std::string readToEnd(const std::string& name, std::size_t most) override;
  // Standard output is the file kStandardOutputFile, created on the first use.
  static constexpr const char* kStandardOutputFile = "<standard output>";
  std::unique_ptr<OutputFile> standardOutput() override;
  std::unique_ptr<OutputFile> createByPath(const std::string& path) override {
    return createForWriting(path);
  }
  std::optional<FileIdentity> identifyByPath(const std::string& path) override {
    return identify(path);
  }
  // The new file counts against the capacity and the write faults beside the old one, as on
  // a real disk; a failing close (failClose) stands for a failing sync.
  std::unique_ptr<HeldForReplacement> holdForReplacement(const std::string& name) override;
  std::unique_ptr<OutputFile> openExisting(const std::string& name) override {
    return holdForWriting(name);
  }
  // Standard output is the file kStandardOutputFile when it has been made, else a pipe.
  FileFacts inspectStandardOutput() override;
  std::string currentFolderName() override { return currentFolderName_; }
  void setCurrentFolderName(std::string name) { currentFolderName_ = std::move(name); }

  // Puts a file of these bytes under the name (the same file, when the name has one already).
  void setFile(const std::string& name, std::string bytes);
  // The bytes of the file of that name; nothing for no file or a directory.
  std::optional<std::string> contents(const std::string& name) const;
  bool exists(const std::string& name) const;
  // A second name, a hard link, for the file of `existing`.
  void linkFile(const std::string& existing, const std::string& name);
  void removeFile(const std::string& name);
  // A directory of that name: opening it as a file fails as a real directory does.
  void makeDirectory(const std::string& name);

  // A symbolic link of that name, listed as a link and never opened as a folder.
  void makeSymbolicLink(const std::string& name);
  // The time of the last change that a folder's listing gives for the name.
  void setModified(const std::string& name, LocalTime modified);

  // Total bytes that all files together may hold: an append writes what fits and reports 61.
  void setCapacity(std::uint64_t bytes);
  // An append that takes the total of bytes written through this file system past
  // `afterBytes` writes up to it and reports `failure`.
  void failWrites(int failure, std::uint64_t afterBytes);
  // Reads of that file that touch bytes at or beyond `fromOffset` raise `failure`.
  void failReads(const std::string& name, int failure, std::uint64_t fromOffset = 0);
  // Opening that name in any way raises `failure`.
  void failOpen(const std::string& name, int failure);
  // Closing an output file raises `failure` (the file is closed all the same).
  void failClose(int failure);
  // Renaming a replacement over its file (replaceFile) raises `failure`.
  void failRename(int failure);
  // How many readAt calls reached the file of that name.
  std::size_t readCalls(const std::string& name) const;

 private:
  std::string currentFolderName_;
  std::shared_ptr<MemoryNode> nodeFor(const std::string& name) const;
  std::shared_ptr<MemoryNode> newNode(const std::string& name);
  // The errno that keeps a file of that name from being made, or 0.
  int directoryError(const std::string& name) const;
  // Raises what creating a file of that name would raise, and changes nothing.
  void checkReplaceable(const std::string& name) const;
  // The file to open under the name, made empty first when `create` and there is none.
  std::shared_ptr<MemoryNode> fileToOpen(const std::string& name, FileOperation operation,
                                         bool create);

  // Shared with the open files, which may outlive the file system.
  std::shared_ptr<MemoryFileState> state_;
};

}  // namespace merv
