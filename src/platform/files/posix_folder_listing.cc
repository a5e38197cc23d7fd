#include "platform/files/posix_file_system.h"

// Folders listed entry by entry: readdir on an open folder, each entry looked at with
// fstatat without following a link, and the folders inside opened from the open folder
// (openat, never through a link), so that a folder renamed or replaced by a link while it is
// listed is never left for what the link names.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "failure/run_end.h"
#include "platform/files/local_time.h"
#include "platform/files/posix_descriptor.h"
#include "platform/process/errno_failures.h"
#include "platform/process/signals.h"

namespace merv {

using namespace posix_files;

namespace {

constexpr int kFolderOpen = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

FolderEntry::Kind entryKind(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return FolderEntry::Kind::File;
  if (S_ISDIR(status.st_mode)) return FolderEntry::Kind::Folder;
  if (S_ISLNK(status.st_mode)) return FolderEntry::Kind::Link;
  return FolderEntry::Kind::Other;
}

class PosixFolderListing final : public FolderListing {
 public:
  // Takes the open descriptor of the folder `path` (for messages).
  PosixFolderListing(int fd, std::string path) : path_(std::move(path)) {
    struct stat status {};
    if (fstat(fd, &status) == 0) folder_ = fdopendir(fd);
    if (folder_ == nullptr) {
      const int error = errno;
      ::close(fd);
      raiseErrno(FileOperation::OpenForReading, error, path_);
    }
    identity_ = identityOf(status);
  }
  ~PosixFolderListing() override { closedir(folder_); }
  PosixFolderListing(const PosixFolderListing&) = delete;
  PosixFolderListing& operator=(const PosixFolderListing&) = delete;

  std::optional<FolderEntry> next() override {
    for (;;) {
      signals::endIfRequested();
      errno = 0;
      const struct dirent* found = readdir(folder_);
      if (found == nullptr) {
        if (errno != 0) raiseErrno(FileOperation::Read, errno, path_);
        return std::nullopt;
      }
      const std::string name = found->d_name;
      if (name == "." || name == "..") continue;
      struct stat status {};
      // An entry removed since readdir saw it is no longer there to list.
      if (fstatat(dirfd(folder_), found->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;
        raiseErrno(FileOperation::Read, errno, path_ + "/" + name);
      }
      return FolderEntry{name, entryKind(status), static_cast<std::uint64_t>(status.st_size),
                         localTimeOf(status.st_mtime), identityOf(status)};
    }
  }

  std::unique_ptr<FolderListing> listFolder(const std::string& name) override {
    const std::string path = path_ + "/" + name;
    const int fd = openat(dirfd(folder_), name.c_str(), kFolderOpen);
    if (fd < 0) raiseErrno(FileOperation::OpenForReading, errno == ELOOP ? ENOENT : errno, path);
    return std::make_unique<PosixFolderListing>(fd, path);
  }

  FileIdentity identity() const override { return identity_; }

 private:
  std::string path_;
  DIR* folder_ = nullptr;
  FileIdentity identity_;
};

}  // namespace

std::unique_ptr<FolderListing> PosixFileSystem::listFolder(const std::string& name) {
  const std::string path = pathOf(name);
  // The folder named may itself be a link to a folder (/mnt/floppy): that one is followed.
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) raiseErrno(FileOperation::OpenForReading, errno, path);
  return std::make_unique<PosixFolderListing>(fd, path);
}

}  // namespace merv
