#pragma once
// The files that a scripted run checked, handed to the run in place of opening their names
// again, so that the run uses the very files it checked: merv.par's text, read once by the
// checks; the catalogue, opened during the checks; the report, held (locked, not yet emptied)
// when it is a regular file and used at step 460 while its name still names it, opened there
// as it stands when it is a FIFO or a device and used only while it is still that one, or made
// new there when there was none; each compare file (or folder) held to the device and inode
// it had; and the table of matches likewise (takeCheckedTable). A file that is not the one
// checked any more ends the run (CheckedFileChanged). A FIFO or a device is not opened before
// the run comes to it, and every other open goes to the machine's file system as it is.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/files/file_system.h"

namespace merv {

// What the checks opened or saw, by the name (a path without drive letter) the run opens.
struct CheckedFileSet {
  std::map<std::string, std::unique_ptr<InputFile>> opened;  // the catalogue
  std::optional<std::string> parameterText;  // merv.par as read, when there was one
  FileIdentity parameterIdentity;
  std::optional<std::string> reportName;
  std::unique_ptr<OutputFile> heldReport;  // or nothing: the report is to be made new ...
  std::optional<FileIdentity> reportDevice;  // ... or is this FIFO or device
  std::map<std::string, FileIdentity> compareFiles;
  // The table of matches, a path: held when it is a regular file, this FIFO or device, or
  // else to be made new.
  std::unique_ptr<OutputFile> heldTable;
  std::optional<FileIdentity> tableDevice;
};

// The table of matches at `path`, checked into `checked`, for the run: the held file emptied
// now, the FIFO or device opened (its reader waited for), or a new file made; `paths` takes
// the path as it stands. CheckedFileChanged when the path names another file by now.
std::unique_ptr<OutputFile> takeCheckedTable(FileSystem& paths, const std::string& path,
                                             CheckedFileSet& checked);

class CheckedFiles final : public FileSystem {
 public:
  CheckedFiles(FileSystem& machine, CheckedFileSet checked)
      : machine_(machine), checked_(std::move(checked)) {}

  // merv.par's text as it was checked; a compare file only when it is still the file checked.
  std::unique_ptr<InputFile> openForReading(const std::string& name) override;
  // The report: the file held, emptied now; the FIFO or device checked, as it stands; or a new
  // file, when none was there at the check.
  std::unique_ptr<OutputFile> createForWriting(const std::string& name) override;
  std::unique_ptr<OutputFile> holdForWriting(const std::string& name) override {
    return machine_.holdForWriting(name);
  }
  std::unique_ptr<OutputFile> createNew(const std::string& name) override {
    return machine_.createNew(name);
  }
  // A folder as compare file only when it is still the folder checked.
  std::unique_ptr<FolderListing> listFolder(const std::string& name) override;
  // The catalogue as it was checked.
  std::unique_ptr<InputFile> openRecordFile(const std::string& name) override;
  std::optional<FileIdentity> identify(const std::string& name) override {
    return machine_.identify(name);
  }
  FileFacts inspect(const std::string& name) override { return machine_.inspect(name); }
  FileFacts inspectStandardInput() override { return machine_.inspectStandardInput(); }
  std::unique_ptr<OutputFile> standardOutput() override { return machine_.standardOutput(); }
  std::unique_ptr<OutputFile> createByPath(const std::string& path) override {
    return machine_.createByPath(path);
  }
  std::optional<FileIdentity> identifyByPath(const std::string& path) override {
    return machine_.identifyByPath(path);
  }
  std::string readToEnd(const std::string& name, std::size_t most) override {
    return machine_.readToEnd(name, most);
  }
  std::unique_ptr<HeldForReplacement> holdForReplacement(const std::string& name) override {
    return machine_.holdForReplacement(name);
  }
  std::unique_ptr<OutputFile> openExisting(const std::string& name) override {
    return machine_.openExisting(name);
  }
  FileFacts inspectStandardOutput() override { return machine_.inspectStandardOutput(); }

 private:
  // The file opened at the check under that name, once.
  std::unique_ptr<InputFile> takeOpened(const std::string& name);

  FileSystem& machine_;
  CheckedFileSet checked_;
};

}  // namespace merv
