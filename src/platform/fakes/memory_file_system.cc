/*
 * Keeps a whole file system in memory for tests, with failures that can be set to strike at
 * opening, reading, writing, closing and renaming. Names map to shared nodes, and open files hold
 * the node itself, so a file that is removed or replaced stays usable to those who have it open.
 * The file system, its open files and its folder listings share one state, so a fault set later
 * also reaches files opened before. Opening goes through fileToOpen(), which applies the open
 * faults and the directory rules; appends and replacements go through admit(), which applies the
 * space and write limits.
 */
#include "platform/fakes/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "failure/run_end.h"

#include "failure/failure.h"

namespace merv {

// What a name stands for, apart from the name: several names may share one node, and with it the
// bytes, the identity and the hold.
struct MemoryNode {
  std::string bytes;
  bool directory = false;
  bool held = false;  // open for writing: another create is refused until it is closed
  bool link = false;
  LocalTime modified;
  FileIdentity identity;
};

struct MemoryFileState {
  struct ReadFault {
    int failure;
    // The first offset that cannot be read; a read that ends just before it still succeeds.
    std::uint64_t fromOffset;
  };
  struct WriteFault {
    int failure;
    std::uint64_t afterBytes;
  };

  std::map<std::string, std::shared_ptr<MemoryNode>> files;
  // Faults and counts go by name, not by node, so a second name of the same file has its own.
  std::map<std::string, ReadFault> readFaults;
  std::map<std::string, int> openFaults;
  std::map<std::string, std::size_t> readCalls;
  // Guards readCalls and nothing else.
  std::mutex readsCounted;
  std::optional<std::uint64_t> capacity;
  std::optional<WriteFault> writeFault;
  // Everything written so far, over all files; truncating or emptying a file does not lower it.
  std::uint64_t bytesWritten = 0;
  int closeFailure = 0;
  int renameFailure = 0;
  std::uint64_t nextInode = 1;

  // Adds up what stands under a name: a file removed while still open no longer takes up room.
  std::uint64_t bytesHeld() const {
    std::uint64_t held = 0;
    for (const auto& [name, node] : files) held += node->bytes.size();
    return held;
  }

  // How much of an append of `size` bytes gets through, and the failure that stops the rest.
  WriteResult admit(std::size_t size) const {
    WriteResult result{size, 0, nullptr};
    auto limit = [&result, size](std::uint64_t used, std::uint64_t most, int failure) {
      // The test keeps the unsigned difference from wrapping when more is already used than the
      // limit allows.
      std::uint64_t room = used < most ? most - used : 0;
      // The tighter limit wins, and on a tie the earlier one. With capacity 10, 7 bytes held and
      // an append of 5, room is 3: 3 bytes go through with kDiskFull. A write fault with room for
      // 1 then replaces that result; one with room for 3 does not.
      if (room < size && (result.failure == 0 || room < result.written)) {
        result = WriteResult{static_cast<std::size_t>(room), failure, nullptr};
      }
    };
    if (capacity) limit(bytesHeld(), *capacity, kDiskFull);
    if (writeFault) limit(bytesWritten, writeFault->afterBytes, writeFault->failure);
    return result;
  }

  // Reads of one file may come from several threads at once (the count's shared reads).
  void countRead(const std::string& name, std::uint64_t offset, std::size_t size) {
    {
      // The lock ends with the count. The faults are looked up without it, so they must be set
      // before several threads read.
      std::lock_guard<std::mutex> lock(readsCounted);
      ++readCalls[name];
    }
    auto fault = readFaults.find(name);
    if (fault == readFaults.end() || size == 0) return;
    std::uint64_t from = fault->second.fromOffset;
    // Subtracts instead of adding offset and size, which could overflow; the first test has made
    // sure that from is above offset. With from 100, a read of 10 bytes at 90 passes and one of 11
    // fails as a whole.
    if (offset >= from || size > from - offset) raiseFailure(fault->second.failure);
  }
};

namespace {

constexpr std::uint64_t kMemoryDevice = 1;

class MemoryInputFile final : public InputFile {
 public:
  MemoryInputFile(std::shared_ptr<MemoryFileState> state, std::string name,
                  std::shared_ptr<MemoryNode> node)
      : state_(std::move(state)), name_(std::move(name)), node_(std::move(node)) {}

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    // Comes before the copy, so a failing read leaves the buffer untouched. The fault is tested
    // against the size asked for, even where the file ends sooner.
    state_->countRead(name_, offset, size);
    const std::string& bytes = node_->bytes;
    // For a file of 10 bytes, 4 bytes read at offset 8 give held = 2 and two zero bytes after
    // them; an offset at or past the end gives 0 and a buffer of zeros.
    std::size_t held =
        offset < bytes.size()
            ? static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - offset))
            : 0;
    if (held > 0) std::copy_n(bytes.data() + offset, held, buffer);
    std::fill(buffer + held, buffer + size, '\0');
    return held;
  }

  std::uint64_t length() override { return node_->bytes.size(); }
  FileIdentity identity() const override { return node_->identity; }

 private:
  std::shared_ptr<MemoryFileState> state_;
  std::string name_;
  std::shared_ptr<MemoryNode> node_;
};

class MemoryOutputFile final : public OutputFile {
 public:
  MemoryOutputFile(std::shared_ptr<MemoryFileState> state, std::shared_ptr<MemoryNode> node)
      : state_(std::move(state)), node_(std::move(node)) {
    // Does not look whether the node is held already; a caller that must refuse a second writer
    // tests that first.
    node_->held = true;
  }
  // A file dropped without close() gives up its hold too, but raises no close failure.
  ~MemoryOutputFile() override { release(); }
  MemoryOutputFile(const MemoryOutputFile&) = delete;
  MemoryOutputFile& operator=(const MemoryOutputFile&) = delete;

  // A closed file takes nothing, as a closed descriptor would.
  WriteResult append(std::string_view bytes) override {
    if (closed_) return WriteResult{0, failureForErrno(FileOperation::Write, EBADF), nullptr};
    // Must precede the append, since the capacity is measured against the bytes the files hold at
    // that moment.
    WriteResult result = state_->admit(bytes.size());
    // What fits is kept even when the result carries a failure, so a failed append can leave part
    // of its bytes in the file.
    node_->bytes.append(bytes.substr(0, result.written));
    state_->bytesWritten += result.written;
    return result;
  }

  void truncate(std::uint64_t length) override {
    if (closed_) raiseFailure(failureForErrno(FileOperation::Write, EBADF));
    // Only shortens: a length beyond the end changes nothing.
    if (length < node_->bytes.size()) node_->bytes.resize(static_cast<std::size_t>(length));
  }

  void close() override {
    // Released before the failure is raised, so that the file counts as closed and its node is
    // free even when close() fails.
    release();
    if (state_->closeFailure != 0) raiseFailure(state_->closeFailure);
  }

  FileIdentity identity() const override { return node_->identity; }

 private:
  // Closed, the file no longer holds its node; a later create may hold it again.
  void release() {
    // A second release must do nothing: after close() another writer may hold the node, and the
    // destructor would otherwise end that writer's hold.
    if (!closed_) node_->held = false;
    closed_ = true;
  }

  std::shared_ptr<MemoryFileState> state_;
  std::shared_ptr<MemoryNode> node_;
  bool closed_ = false;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() : state_(std::make_shared<MemoryFileState>()) {}

std::unique_ptr<InputFile> MemoryFileSystem::openForReading(const std::string& name) {
  return std::make_unique<MemoryInputFile>(state_, name,
                                           fileToOpen(name, FileOperation::OpenForReading, false));
}

std::unique_ptr<OutputFile> MemoryFileSystem::createForWriting(const std::string& name) {
  std::shared_ptr<MemoryNode> node = fileToOpen(name, FileOperation::Create, true);
  // Tested before the bytes are cleared, so that a refused create leaves the holder's contents
  // alone.
  if (node->held) raiseErrno(FileOperation::Lock, EWOULDBLOCK, name);
  node->bytes.clear();
  return std::make_unique<MemoryOutputFile>(state_, std::move(node));
}

// Needs an existing file and keeps its contents; appends go after them.
std::unique_ptr<OutputFile> MemoryFileSystem::holdForWriting(const std::string& name) {
  std::shared_ptr<MemoryNode> node = fileToOpen(name, FileOperation::Create, false);
  if (node->held) raiseErrno(FileOperation::Lock, EWOULDBLOCK, name);
  return std::make_unique<MemoryOutputFile>(state_, std::move(node));
}

std::unique_ptr<OutputFile> MemoryFileSystem::createNew(const std::string& name) {
  // Whatever stands under the name counts, a directory or a link included.
  if (exists(name)) return nullptr;
  return createForWriting(name);
}

// Appended to as a shell's redirection would be: never emptied, never held.
std::unique_ptr<OutputFile> MemoryFileSystem::standardOutput() {
  std::shared_ptr<MemoryNode> node = fileToOpen(kStandardOutputFile, FileOperation::Create, true);
  auto file = std::make_unique<MemoryOutputFile>(state_, std::move(node));
  return file;
}

// A record file that does not exist is created empty, even though it is handed out for reading.
std::unique_ptr<InputFile> MemoryFileSystem::openRecordFile(const std::string& name) {
  return std::make_unique<MemoryInputFile>(state_, name,
                                           fileToOpen(name, FileOperation::OpenRecordFile, true));
}

std::optional<FileIdentity> MemoryFileSystem::identify(const std::string& name) {
  std::shared_ptr<MemoryNode> node = nodeFor(name);
  if (!node) return std::nullopt;
  return node->identity;
}

// A file that fails to open is one that cannot be read. The current directory and the root
// are always there.
FileFacts MemoryFileSystem::inspect(const std::string& name) {
  FileFacts facts;
  if (name == "." || name == "/") {
    facts.kind = FileFacts::Kind::Directory;
    facts.readable = facts.writable = true;
    return facts;
  }
  std::shared_ptr<MemoryNode> node = nodeFor(name);
  if (!node) {
    facts.problem = std::strerror(ENOENT);
    return facts;
  }
  facts.identity = node->identity;
  facts.kind = node->directory ? FileFacts::Kind::Directory : FileFacts::Kind::Regular;
  // An open fault takes away reading and writing together, and the problem text is that of EACCES
  // whatever failure the fault carries.
  facts.readable = state_->openFaults.count(name) == 0;
  facts.writable = facts.readable;
  if (!facts.readable) facts.problem = facts.writeProblem = std::strerror(EACCES);
  return facts;
}

std::string MemoryFileSystem::readToEnd(const std::string& name, std::size_t most) {
  std::shared_ptr<MemoryNode> node = fileToOpen(name, FileOperation::OpenForReading, false);
  std::size_t size = std::min(most, node->bytes.size());
  // Counts as one read of the size already cut down: a fault at offset 40 is not met when the file
  // has 40 bytes or `most` is 40.
  state_->countRead(name, 0, size);
  return node->bytes.substr(0, size);
}

// The old file stays under the name until the new one, whole, takes its place.
namespace {

// The file of a name from the hold to the replacement; the replacement puts a new file under
// the name only while the name still names the held one.
class MemoryHeldFile final : public HeldForReplacement {
 public:
  using Replace = std::function<FileReplacement(std::string_view)>;
  MemoryHeldFile(std::unique_ptr<InputFile> existing, Replace replace)
      : existing_(std::move(existing)), replace_(std::move(replace)) {}
  InputFile* existing() override { return existing_.get(); }
  FileReplacement replace(std::string_view bytes) override { return replace_(bytes); }

 private:
  std::unique_ptr<InputFile> existing_;
  Replace replace_;
};

}  // namespace

std::unique_ptr<HeldForReplacement> MemoryFileSystem::holdForReplacement(const std::string& name) {
  // Refuses at the hold a name that could not be created, before the caller has prepared its
  // bytes.
  checkReplaceable(name);
  // Null when the name is free. The replacement keeps this pointer, so the old node lives on and
  // no new node can take its address and pass for it.
  std::shared_ptr<MemoryNode> old = nodeFor(name);
  std::unique_ptr<InputFile> existing =
      old ? std::make_unique<MemoryInputFile>(state_, name, old) : nullptr;
  // The replacement captures `this`, so the file system must outlive the held file.
  return std::make_unique<MemoryHeldFile>(
      std::move(existing), [this, name, old](std::string_view bytes) {
        // Compares nodes, not bytes: it notices a file that was removed, replaced or newly made
        // under the name, while new contents set in the same node pass.
        if (nodeFor(name) != old) throw CheckedFileChanged(name);
        // The old file still takes up its room here, as both exist until the exchange: with
        // capacity 10 and an old file of 6 bytes, a new one of 5 has room for only 4 and fails.
        WriteResult admitted = state_->admit(bytes.size());
        state_->bytesWritten += admitted.written;
        if (admitted.failure != 0) raiseFailure(admitted.failure, admitted.cause);
        if (state_->closeFailure != 0) raiseFailure(state_->closeFailure);
        if (state_->renameFailure != 0) raiseFailure(state_->renameFailure);
        // Reached only when no failure was raised, so that until here the name still leads to the
        // old node.
        newNode(name)->bytes = bytes;
        FileReplacement replacement;
        for (const auto& [otherName, node] : state_->files) {
          // The name itself already leads to the new node and is not counted: for a file under two
          // names, replacing one gives 1.
          if (old && node == old) ++replacement.otherLinks;
        }
        return replacement;
      });
}

FileFacts MemoryFileSystem::inspectStandardOutput() {
  FileFacts facts;
  facts.kind = FileFacts::Kind::Other;
  facts.pipe = true;
  // Standard output passes for a pipe until a file stands under its name.
  if (std::shared_ptr<MemoryNode> node = nodeFor(kStandardOutputFile)) {
    facts.pipe = false;
    facts.kind = FileFacts::Kind::Regular;
    facts.identity = node->identity;
  }
  return facts;
}

void MemoryFileSystem::linkFile(const std::string& existing, const std::string& name) {
  state_->files[name] = nodeFor(existing);
}

// Puts the contents in place directly, past the capacity, the faults and any hold. An existing
// node is kept, so its identity stays and files already open on it see the new bytes.
void MemoryFileSystem::setFile(const std::string& name, std::string bytes) {
  std::shared_ptr<MemoryNode> node = nodeFor(name);
  if (!node) node = newNode(name);
  node->directory = false;
  node->bytes = std::move(bytes);
}

std::optional<std::string> MemoryFileSystem::contents(const std::string& name) const {
  std::shared_ptr<MemoryNode> node = nodeFor(name);
  if (!node || node->directory) return std::nullopt;
  return node->bytes;
}

bool MemoryFileSystem::exists(const std::string& name) const { return nodeFor(name) != nullptr; }

void MemoryFileSystem::removeFile(const std::string& name) { state_->files.erase(name); }

void MemoryFileSystem::makeDirectory(const std::string& name) {
  std::shared_ptr<MemoryNode> node = nodeFor(name);
  if (!node) node = newNode(name);
  node->directory = true;
  node->bytes.clear();
}

void MemoryFileSystem::makeSymbolicLink(const std::string& name) {
  // Puts a new node in place of whatever had the name.
  std::shared_ptr<MemoryNode> node = newNode(name);
  node->link = true;
  node->bytes = "target";
}

void MemoryFileSystem::setModified(const std::string& name, LocalTime modified) {
  if (std::shared_ptr<MemoryNode> node = nodeFor(name)) node->modified = modified;
}

namespace {

// Takes its entries once, at construction, so later changes to the files do not show; they come in
// the order of the map, sorted by name.
class MemoryFolderListing final : public FolderListing {
 public:
  MemoryFolderListing(std::shared_ptr<MemoryFileState> state, std::string path,
                      FileIdentity identity)
      : state_(std::move(state)), path_(std::move(path)), identity_(identity) {
    // The names in the current directory carry no "./", so its prefix is empty. For the folder "a"
    // the prefix is "a/": "a/b" is listed as "b", "ab" does not match, and "a/b/c" is passed over
    // because "b/c" still has a slash.
    const std::string prefix = path_ == "." ? "" : path_ + "/";
    for (const auto& [name, node] : state_->files) {
      if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
      const std::string inside = name.substr(prefix.size());
      if (inside.find('/') != std::string::npos) continue;
      const FolderEntry::Kind kind = node->link        ? FolderEntry::Kind::Link
                                     : node->directory ? FolderEntry::Kind::Folder
                                                       : FolderEntry::Kind::File;
      entries_.push_back(FolderEntry{inside, kind, node->bytes.size(), node->modified,
                                     node->identity});
    }
  }

  std::optional<FolderEntry> next() override {
    if (next_ == entries_.size()) return std::nullopt;
    return entries_[next_++];
  }

  std::unique_ptr<FolderListing> listFolder(const std::string& name) override {
    const std::string path = path_ == "." ? name : path_ + "/" + name;
    auto found = state_->files.find(path);
    // A link is never followed: it is refused with the same error as a missing name or a plain
    // file.
    if (found == state_->files.end() || found->second->link || !found->second->directory) {
      raiseErrno(FileOperation::OpenForReading, ENOENT, path);
    }
    return std::make_unique<MemoryFolderListing>(state_, path, found->second->identity);
  }

  FileIdentity identity() const override { return identity_; }

 private:
  std::shared_ptr<MemoryFileState> state_;
  std::string path_;
  FileIdentity identity_;
  std::vector<FolderEntry> entries_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<FolderListing> MemoryFileSystem::listFolder(const std::string& name) {
  if (auto fault = state_->openFaults.find(name); fault != state_->openFaults.end()) {
    raiseFailure(fault->second);
  }
  // The current directory has no node, hence the default identity.
  if (name == ".") return std::make_unique<MemoryFolderListing>(state_, name, FileIdentity{});
  std::shared_ptr<MemoryNode> node = nodeFor(name);
  if (!node || !node->directory) raiseErrno(FileOperation::OpenForReading, ENOENT, name);
  return std::make_unique<MemoryFolderListing>(state_, name, node->identity);
}

void MemoryFileSystem::setCapacity(std::uint64_t bytes) { state_->capacity = bytes; }

void MemoryFileSystem::failWrites(int failure, std::uint64_t afterBytes) {
  // Counted from the first write of all, not from this call: with 3 bytes written before, a limit
  // of 5 lets 2 more through.
  state_->writeFault = MemoryFileState::WriteFault{failure, afterBytes};
}

void MemoryFileSystem::failReads(const std::string& name, int failure, std::uint64_t fromOffset) {
  state_->readFaults[name] = MemoryFileState::ReadFault{failure, fromOffset};
}

void MemoryFileSystem::failOpen(const std::string& name, int failure) {
  state_->openFaults[name] = failure;
}

void MemoryFileSystem::failClose(int failure) { state_->closeFailure = failure; }

void MemoryFileSystem::failRename(int failure) { state_->renameFailure = failure; }

std::size_t MemoryFileSystem::readCalls(const std::string& name) const {
  auto calls = state_->readCalls.find(name);
  return calls == state_->readCalls.end() ? 0 : calls->second;
}

std::shared_ptr<MemoryNode> MemoryFileSystem::nodeFor(const std::string& name) const {
  auto file = state_->files.find(name);
  return file == state_->files.end() ? nullptr : file->second;
}

std::shared_ptr<MemoryNode> MemoryFileSystem::newNode(const std::string& name) {
  auto node = std::make_shared<MemoryNode>();
  // Numbers are not reused, so a file removed and made again under its name has another identity.
  node->identity = FileIdentity{kMemoryDevice, state_->nextInode++};
  // Replaces the entry only; the former node lives on under its other names and in open files.
  state_->files[name] = node;
  return node;
}

// A new file needs its directory: the part of the name before the last "/", when there is one,
// must have been made with makeDirectory.
int MemoryFileSystem::directoryError(const std::string& name) const {
  std::size_t slash = name.rfind('/');
  // A name without a slash lies in the current directory and one like "/a" in the root, and
  // neither needs a node. For "a/b/c" only "a/b" is looked up.
  if (slash == std::string::npos || slash == 0) return 0;
  std::shared_ptr<MemoryNode> directory = nodeFor(name.substr(0, slash));
  if (!directory) return ENOENT;
  return directory->directory ? 0 : ENOTDIR;
}

std::shared_ptr<MemoryNode> MemoryFileSystem::fileToOpen(const std::string& name,
                                                         FileOperation operation, bool create) {
  // Comes first, so an open fault also strikes a name that does not exist, and no file is created
  // for it.
  if (auto fault = state_->openFaults.find(name); fault != state_->openFaults.end()) {
    raiseFailure(fault->second);
  }
  std::shared_ptr<MemoryNode> node = nodeFor(name);
  if (!node && !create) raiseErrno(operation, ENOENT, name);
  if (!node) {
    if (int error = directoryError(name); error != 0) raiseErrno(operation, error, name);
    node = newNode(name);
  }
  if (node->directory) raiseErrno(operation, EISDIR, name);
  return node;
}

// What creating the file would meet: the open faults, a directory of that name, a missing
// directory for a new file.
void MemoryFileSystem::checkReplaceable(const std::string& name) const {
  // The same tests in the same order as in fileToOpen(), but nothing is created, so a hold that is
  // never used for a replacement leaves no empty file behind.
  if (auto fault = state_->openFaults.find(name); fault != state_->openFaults.end()) {
    raiseFailure(fault->second);
  }
  std::shared_ptr<MemoryNode> node = nodeFor(name);
  int error = !node ? directoryError(name) : node->directory ? EISDIR : 0;
  if (error != 0) raiseErrno(FileOperation::Create, error, name);
}

}  // namespace merv
