#pragma once
// Disk files, as merv needs them: read by offset, written by appending, identified by device
// and inode. Names are code-page-437 byte strings as typed, with any drive letter already
// removed; a name without a directory refers to the current directory.
//
// Every operation that cannot do its work raises the failure that the operating system's
// error maps onto (see errno_failures.h), with no step (the caller stamps it) and with the
// cause in words, naming the file. An open or a read that waits (for the other end of a FIFO,
// for data from a pipe), and the reading of what is not a disk file, end with
// TerminationRequested when a signal asks the run to end or the break key is pressed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace merv {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Fills `size` bytes at `buffer` from the file at `offset`; bytes beyond the end of the file
  // read as 00h. Returns how many bytes the file itself held there. A file that cannot seek
  // (a pipe, a FIFO) is read forwards only: each read starts where the last one ended.
  virtual std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
  // The file's length in bytes, as it is now.
  virtual std::uint64_t length() = 0;
  virtual FileIdentity identity() const = 0;
  // False for a pipe, a FIFO or a terminal, read forwards only as its writer sends.
  virtual bool seekable() const { return true; }
  // As readAt, but a file that is not seekable gives what its writer has sent so far, once at
  // least one byte has come, instead of waiting until `size` bytes came: so that lines that
  // have arrived are worked on at once. Nothing is filled beyond what is given; 0 only at the
  // end of the file.
  virtual std::size_t readArrived(std::uint64_t offset, char* buffer, std::size_t size) {
    return readAt(offset, buffer, size);
  }
};

struct WriteResult {
  std::size_t written = 0;  // bytes that reached the file
  int failure = 0;          // 0, or the failure number of the error that stopped the write
  std::shared_ptr<const FailureCause> cause;  // what the operating system said, if anything
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Appends bytes at the end; a write stopped by an error says how far it got.
  virtual WriteResult append(std::string_view bytes) = 0;
  // Cuts the file to `length` bytes (used to drop a block that was written only in part).
  virtual void truncate(std::uint64_t length) = 0;
  // Closes the file; raises the failure of an error the close reports.
  virtual void close() = 0;
  virtual FileIdentity identity() const = 0;
};

// What a look at a name finds, without opening anything for good: for the checks a scripted
// run makes before it touches a file.
struct FileFacts {
  enum class Kind { Missing, Regular, Directory, Other };  // Other: a FIFO, a device ...
  Kind kind = Kind::Missing;
  bool readable = false;
  bool writable = false;  // a folder: a file may be made in it
  FileIdentity identity;
  bool terminal = false;     // a terminal (looked at only for standard input and output)
  bool pipe = false;         // a pipe or a FIFO
  std::string problem;       // the system's words for why it is missing or cannot be read
  std::string writeProblem;  // ... and for why it may not be written
};

// A date and time of the local clock, as a folder gives the last change of an entry.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One entry of a folder, as a look at it finds it: a symbolic link is the link, not what it
// names.
struct FolderEntry {
  enum class Kind { File, Folder, Link, Other };  // Other: a FIFO, a device, a socket
  std::string name;  // as the file system holds it, its bytes as they stand (no code page 437)
  Kind kind = Kind::File;
  std::uint64_t size = 0;
  LocalTime modified;
  FileIdentity identity;
};

// An open folder, read entry by entry in the file system's own order.
class FolderListing {
 public:
  virtual ~FolderListing() = default;
  // The next entry, "." and ".." left out; nothing after the last. A read that fails raises
  // its failure; an ending signal ends the listing with TerminationRequested.
  virtual std::optional<FolderEntry> next() = 0;
  // A folder inside this one, by the name next gave it; never through a symbolic link (a
  // link, or a name that is no folder any more, fails as an open of a missing file does).
  virtual std::unique_ptr<FolderListing> listFolder(const std::string& name) = 0;
  virtual FileIdentity identity() const = 0;
};

// Standard input opened again as a file of its own: the same pipe, FIFO or file.
inline constexpr std::string_view kStandardInputName = "/dev/stdin";

// What a replacement of a file leaves behind it.
struct FileReplacement {
  std::uint64_t otherLinks = 0;  // other hard links of the old file, which still give it
};

// A file held from the look at its name to its replacement (see holdForReplacement).
class HeldForReplacement {
 public:
  virtual ~HeldForReplacement() = default;
  // The file the name named when it was held, open for reading; nothing for a new file.
  virtual InputFile* existing() = 0;
  // Replaces the held file with one that holds `bytes`, in one step, as replaceFile says; but
  // only while the name still names the held file (a new file: still names nothing), else
  // CheckedFileChanged and nothing changes.
  virtual FileReplacement replace(std::string_view bytes) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for reading: 53 "File not found" when there is none.
  virtual std::unique_ptr<InputFile> openForReading(const std::string& name) = 0;
  // Creates a file for writing, replacing one of the same name: 67 "Too many files" when it
  // cannot be created. A disk file is held by the file returned until it is closed: one that
  // another holds so (another run) is refused with 55 "File already open" and left as it is.
  virtual std::unique_ptr<OutputFile> createForWriting(const std::string& name) = 0;
  // Opens an existing regular file for writing and holds it as createForWriting does, but
  // without emptying it: for a report checked before the run, which `truncate(0)` empties
  // when it is used. Nothing is made, and nothing waits: a file that is not regular is refused
  // with "Too many files" (67), as one that cannot be created.
  virtual std::unique_ptr<OutputFile> holdForWriting(const std::string& name) = 0;
  // Creates a file that must be new, and holds it as createForWriting does; nothing when a
  // file of that name is there already.
  virtual std::unique_ptr<OutputFile> createNew(const std::string& name) = 0;
  // Opens an existing folder for listing: 53 "File not found" when there is none.
  virtual std::unique_ptr<FolderListing> listFolder(const std::string& name) = 0;
  // Opens a file for access by record number, read only; a missing file is created empty.
  virtual std::unique_ptr<InputFile> openRecordFile(const std::string& name) = 0;
  // The identity of the file of that name, or nothing when there is no such file.
  virtual std::optional<FileIdentity> identify(const std::string& name) = 0;
  // What kind of file the name names and whether it can be read; opens nothing that could
  // block or change the file.
  virtual FileFacts inspect(const std::string& name) = 0;

  // Standard input: what inspect tells of a name, and whether it is a terminal.
  virtual FileFacts inspectStandardInput() { return inspect(std::string(kStandardInputName)); }
  // Standard output as a file written as it comes: neither emptied nor locked, so that a
  // file it was appended to by the shell keeps what it held.
  virtual std::unique_ptr<OutputFile> standardOutput() = 0;
  // A file named by a Linux path, its bytes taken as they stand (no code-page-437 name):
  // created as createForWriting creates, or identified as identify does.
  virtual std::unique_ptr<OutputFile> createByPath(const std::string& path) = 0;
  virtual std::optional<FileIdentity> identifyByPath(const std::string& path) = 0;

  // Reads a file from its start until its end or until `most` bytes, whichever comes first,
  // one read after another: a pipe, a FIFO or a terminal gives what its writer sends until
  // the writer closes it. Fails as openForReading does; a read that fails raises its failure.
  virtual std::string readToEnd(const std::string& name, std::size_t most) = 0;
  // Replaces the file of that name, or makes it, with a file that holds `bytes`, in one step:
  // the bytes go to a new file beside it, which is synced and then renamed over it; the
  // folder is synced after. When any of that fails, the file of that name is as it was and
  // the new file is gone; only a failing sync of the folder comes after the rename. A file
  // that is there keeps its permissions, and must be a regular file that the caller may
  // write; a link is followed to the file it names. The new file has the old one's owner and
  // group where the process may set them, and its permissions without set-user-ID and
  // set-group-ID, which belong to the old file and its owner. Failures are those of
  // createForWriting and of writes ("Disk full" when the bytes do not fit).
  FileReplacement replaceFile(const std::string& name, std::string_view bytes) {
    return holdForReplacement(name)->replace(bytes);
  }
  // The file of that name held for a later replaceFile of it: the existing file is opened for
  // reading (a link followed as the operating system follows it for this user, with its rules
  // on links), and so is the folder it stands in; a name that names nothing is a new file in
  // the folder of the name. Refused as replaceFile refuses, and so is a link to nothing or a
  // link the system does not follow.
  virtual std::unique_ptr<HeldForReplacement> holdForReplacement(const std::string& name) = 0;

  // Opens an existing file for writing as it stands: nothing made or emptied. A FIFO waits for
  // its reader as createForWriting waits; a regular file is held as createForWriting holds it.
  // For a report or a table that the checks found to be a FIFO or a device.
  virtual std::unique_ptr<OutputFile> openExisting(const std::string& name) = 0;
  // Standard output: what inspect tells of a name (not whether it is readable).
  virtual FileFacts inspectStandardOutput() = 0;

  // The last part of the current folder's path, as the system gives it; empty where it
  // cannot be told (the root, a folder that is gone).
  virtual std::string currentFolderName() { return {}; }
};

}  // namespace merv
