#include "platform/files/posix_file_system.h"

// Replacing a file in one step: a new file beside it, synced, then renamed over it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "failure/run_end.h"
#include "platform/files/posix_descriptor.h"
#include "platform/process/errno_failures.h"
#include "platform/process/signals.h"

namespace merv {

using namespace posix_files;

namespace {

// Writes go in blocks, so that a stop request is seen while a large file is written.
constexpr std::size_t kWriteBlock = 1024 * 1024;
// Room in the temporary file's name for its marks, within the 255 bytes a name may have.
constexpr std::size_t kMostNameInTemporary = 200;
constexpr mode_t kPermissionBits = 07777;

[[noreturn]] void raiseWithCause(int failure, const std::string& subject, std::string_view action,
                                 std::string_view reason) {
  raiseFailure(failure,
               shareCause(FailureCause{subject, std::string(action), std::string(reason)}));
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t newFilePermissions() {
  mode_t mask = umask(0);
  umask(mask);
  return kNewFileMode & ~mask;
}

// Set-user-ID and set-group-ID give the rights of the old file's owner; they are not carried
// to a new file, whoever owns it.
constexpr mode_t kCarriedPermissionBits = kPermissionBits & ~mode_t{S_ISUID | S_ISGID};

// What the new file is to have of the one it replaces.
struct ReplacedFile {
  mode_t permissions = 0;
  std::optional<std::pair<uid_t, gid_t>> owner;  // nothing: there is no old file
  std::uint64_t otherLinks = 0;
};

std::string lastPartOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opened through the kernel, so that a link is followed as the kernel follows it for this user
// (its rules on links in sticky folders hold), without waiting on a FIFO. A file this user
// may write but not read is held without read access.
int openHeld(const std::string& path) {
  auto openAs = [&path](int flags) {
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
  };
  int fd = openAs(O_RDONLY | O_NONBLOCK | O_NOCTTY);
  return fd < 0 && errno == EACCES ? openAs(O_PATH) : fd;
}

// Where the open file `fd` stands, as the kernel resolved the name.
std::optional<std::string> resolvedPath(int fd) {
  std::string link(PATH_MAX, '\0');
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  ssize_t length = readlink(self.c_str(), link.data(), link.size());
  if (length <= 0 || link[0] != '/') return std::nullopt;
  link.resize(static_cast<std::size_t>(length));
  return link;
}

int openFolder(const std::string& folder, const std::string& subject) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    raiseWithCause(failureForErrno(FileOperation::Create, error), subject,
                   "cannot open its folder", std::strerror(error));
  }
  return fd;
}

// The held file, read where it stands: a regular file.
class HeldInput final : public InputFile {
 public:
  HeldInput(Descriptor fd, std::string path, FileIdentity identity)
      : fd_(std::move(fd)), path_(std::move(path)), identity_(identity) {}

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t held = 0;
    while (held < size) {
      ssize_t count = pread(fd_.get(), buffer + held, size - held, static_cast<off_t>(offset + held));
      if (count == 0) break;
      if (count > 0) {
        held += static_cast<std::size_t>(count);
      } else if (errno != EINTR) {
        raiseErrno(FileOperation::Read, errno, path_);
      }
    }
    std::memset(buffer + held, 0, size - held);
    return held;
  }
  std::uint64_t length() override {
    return static_cast<std::uint64_t>(statusOf(fd_.get(), FileOperation::Read, path_).st_size);
  }
  FileIdentity identity() const override { return identity_; }

 private:
  Descriptor fd_;
  std::string path_;
  FileIdentity identity_;
};

// The folder a held file stands in, and the file's name in it.
struct HeldPlace {
  Descriptor folder;
  std::string name;
};

// A new file in the held folder, named after the file it is to replace; removed again unless
// it has taken that one's place. Failures name `subject`, the file as the caller named it.
class Replacement {
 public:
  Replacement(const HeldPlace& place, std::string subject)
      : place_(place), subject_(std::move(subject)), name_(temporaryName(place.name)),
        fd_(create()) {}
  ~Replacement() {
    if (!renamed_) ::unlinkat(place_.folder.get(), name_.c_str(), 0);
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  void write(std::string_view bytes) {
    while (!bytes.empty()) {
      signals::endIfRequested();
      ssize_t count = ::write(fd_.get(), bytes.data(), std::min(bytes.size(), kWriteBlock));
      if (count > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        raiseErrno(FileOperation::Write, count < 0 ? errno : ENOSPC, subject_);
      }
    }
  }

  // Gives the file the old one's owner and group, as far as the process may, and its
  // permissions after them (a change of owner may clear bits); then puts it on the disk.
  void finish(const ReplacedFile& target) {
    if (target.owner) keepOwner(target.owner->first, target.owner->second);
    if (fchmod(fd_.get(), target.permissions) != 0) {
      raiseErrno(FileOperation::Write, errno, subject_);
    }
    while (fsync(fd_.get()) != 0) {
      if (errno != EINTR) raiseErrno(FileOperation::Write, errno, subject_);
    }
    if (int error = fd_.close(); error != 0) raiseErrno(FileOperation::Close, error, subject_);
  }

  // Over the held file; or, for a new file, only where the name still names nothing.
  void renameOver(bool overExisting) {
    signals::endIfRequested();
    const int folder = place_.folder.get();
    int result = overExisting ? ::renameat(folder, name_.c_str(), folder, place_.name.c_str())
                              : renameNew();
    if (result != 0) {
      int error = errno;
      if (error == EEXIST) throw CheckedFileChanged(subject_);
      raiseWithCause(failureForErrno(FileOperation::Create, error), subject_, "cannot replace",
                     std::strerror(error));
    }
    renamed_ = true;
  }

 private:
  // A file system without the rename that replaces nothing gets a link and an unlink instead.
  int renameNew() {
    const int folder = place_.folder.get();
    if (::renameat2(folder, name_.c_str(), folder, place_.name.c_str(), RENAME_NOREPLACE) == 0) {
      return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::linkat(folder, name_.c_str(), folder, place_.name.c_str(), 0) != 0) return -1;
    ::unlinkat(folder, name_.c_str(), 0);
    return 0;
  }

  // The owner, or else the group alone; a process that may set neither leaves the file its own.
  void keepOwner(uid_t owner, gid_t group) {
    if (fchown(fd_.get(), owner, group) == 0) return;
    if (!isNotPermitted(errno)) raiseErrno(FileOperation::Write, errno, subject_);
    if (fchown(fd_.get(), static_cast<uid_t>(-1), group) != 0 && !isNotPermitted(errno)) {
      raiseErrno(FileOperation::Write, errno, subject_);
    }
  }

  // EINVAL: an owner that the process's user namespace does not map.
  static bool isNotPermitted(int error) { return error == EPERM || error == EINVAL; }

  static std::string temporaryName(const std::string& name) {
    return "." + name.substr(0, kMostNameInTemporary) + ".";
  }

  // Made with no access for others until its permissions are set, under a name of its own.
  int create() {
    const std::string stem = name_;
    for (unsigned attempt = 0;; ++attempt) {
      name_ = stem + std::to_string(getpid()) + "-" + std::to_string(attempt);
      int fd = ::openat(place_.folder.get(), name_.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) return fd;
      if (errno != EEXIST && errno != EINTR) {
        renamed_ = true;  // nothing was made
        raiseErrno(FileOperation::Create, errno, subject_);
      }
    }
  }

  const HeldPlace& place_;
  std::string subject_;
  std::string name_;
  bool renamed_ = false;
  Descriptor fd_;
};

void syncFolder(const Descriptor& folder, const std::string& subject) {
  while (fsync(folder.get()) != 0) {
    if (errno == EINVAL) return;  // a file system that does not sync folders
    if (int error = errno; error != EINTR) {
      raiseWithCause(failureForErrno(FileOperation::Write, error), subject,
                     "cannot sync its folder", std::strerror(error));
    }
  }
}

std::optional<FileIdentity> identityIn(const HeldPlace& place) {
  struct stat status{};
  if (fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return identityOf(status);
}

// The catalogue (or any file) from the look at its name to its replacement: the file open, if
// there was one, and its folder.
class PosixHeldFile final : public HeldForReplacement {
 public:
  PosixHeldFile(std::string subject, HeldPlace place, std::unique_ptr<InputFile> existing,
                std::optional<FileIdentity> identity, ReplacedFile target)
      : subject_(std::move(subject)), place_(std::move(place)), existing_(std::move(existing)),
        identity_(identity), target_(target) {}

  InputFile* existing() override { return existing_.get(); }

  FileReplacement replace(std::string_view bytes) override {
    if (identityIn(place_) != identity_) throw CheckedFileChanged(subject_);
    Replacement replacement(place_, subject_);
    replacement.write(bytes);
    replacement.finish(target_);
    replacement.renameOver(identity_.has_value());
    syncFolder(place_.folder, subject_);
    return FileReplacement{target_.otherLinks};
  }

 private:
  std::string subject_;
  HeldPlace place_;
  std::unique_ptr<InputFile> existing_;
  std::optional<FileIdentity> identity_;  // nothing: a new file
  ReplacedFile target_;
};

}  // namespace

std::unique_ptr<HeldForReplacement> PosixFileSystem::holdForReplacement(const std::string& name) {
  const std::string path = pathOf(name);
  if (path.ends_with('/')) raiseErrno(FileOperation::Create, EISDIR, path);
  struct stat link{};
  if (lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) raiseErrno(FileOperation::Create, errno, path);
    HeldPlace place{Descriptor(openFolder(folderOf(path), path)), lastPartOf(path)};
    return std::make_unique<PosixHeldFile>(path, std::move(place), nullptr, std::nullopt,
                                           ReplacedFile{newFilePermissions(), std::nullopt, 0});
  }
  Descriptor held(openHeld(path));
  if (held.get() < 0) {
    if (errno == ENOENT && S_ISLNK(link.st_mode)) {
      raiseWithCause(kFileNotFound, path, "cannot replace", "a link to a file that does not exist");
    }
    raiseErrno(FileOperation::Create, errno, path);
  }
  struct stat status = statusOf(held.get(), FileOperation::Create, path);
  if (S_ISDIR(status.st_mode)) raiseErrno(FileOperation::Create, EISDIR, path);
  if (!S_ISREG(status.st_mode)) {
    raiseWithCause(kTooManyFiles, path, "cannot replace", "not a regular file");
  }
  // The file's own place, where the name was a link.
  std::string place = path;
  if (S_ISLNK(link.st_mode)) {
    std::optional<std::string> resolved = resolvedPath(held.get());
    if (!resolved) raiseWithCause(kTooManyFiles, path, "cannot replace", "the link cannot be resolved");
    place = *resolved;
  }
  HeldPlace where{Descriptor(openFolder(folderOf(place), path)), lastPartOf(place)};
  if (identityIn(where) != identityOf(status)) throw CheckedFileChanged(path);
  if (faccessat(where.folder.get(), where.name.c_str(), W_OK, 0) != 0) {
    raiseErrno(FileOperation::Create, errno, path);
  }
  ReplacedFile target{status.st_mode & kCarriedPermissionBits,
                      std::pair{status.st_uid, status.st_gid},
                      status.st_nlink > 0 ? status.st_nlink - 1 : 0};
  return std::make_unique<PosixHeldFile>(
      path, std::move(where), std::make_unique<HeldInput>(std::move(held), path, identityOf(status)),
      identityOf(status), target);
}

}  // namespace merv
