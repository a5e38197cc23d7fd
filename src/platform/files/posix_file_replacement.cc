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

// The file that a replacement takes the place of, and what the new one is to have of it.
struct ReplacedFile {
  std::string path;
  mode_t permissions = 0;
  std::optional<std::pair<uid_t, gid_t>> owner;  // nothing: there is no old file
  std::uint64_t otherLinks = 0;
};

// The file that the link `path` names; for a link to a file not made yet, the name the link
// gives, taken from the link's folder when it is relative.
std::string linkedFile(const std::string& path) {
  if (char* resolved = realpath(path.c_str(), nullptr)) {
    std::string file = resolved;
    std::free(resolved);
    return file;
  }
  std::string link(PATH_MAX, '\0');
  ssize_t length = readlink(path.c_str(), link.data(), link.size());
  if (length < 0) raiseErrno(FileOperation::Create, errno, path);
  link.resize(static_cast<std::size_t>(length));
  return link.starts_with('/') ? link : folderOf(path) + "/" + link;
}

// A link is followed, so that the file it names is replaced and the link stays. A file that
// is there must be one that could be written in place.
ReplacedFile replacedFile(const std::string& path) {
  ReplacedFile target{path, newFilePermissions(), std::nullopt, 0};
  struct stat status{};
  if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    target.path = linkedFile(path);
  }
  if (stat(target.path.c_str(), &status) != 0) {
    if (errno == ENOENT) return target;
    raiseErrno(FileOperation::Create, errno, path);
  }
  if (S_ISDIR(status.st_mode)) raiseErrno(FileOperation::Create, EISDIR, path);
  if (!S_ISREG(status.st_mode)) {
    raiseWithCause(kTooManyFiles, path, "cannot replace", "not a regular file");
  }
  if (access(target.path.c_str(), W_OK) != 0) raiseErrno(FileOperation::Create, errno, path);
  target.permissions = status.st_mode & kCarriedPermissionBits;
  target.owner = std::pair{status.st_uid, status.st_gid};
  target.otherLinks = status.st_nlink > 0 ? status.st_nlink - 1 : 0;
  return target;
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

// A new file beside the one it is to replace, named after it; removed again unless it has
// taken that one's place. Failures name `subject`, the file as the caller named it.
class Replacement {
 public:
  Replacement(const std::string& target, std::string subject)
      : subject_(std::move(subject)), path_(temporaryName(target)), fd_(create(path_, subject_)) {}
  ~Replacement() {
    if (!renamed_) ::unlink(path_.c_str());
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

  void renameOver(const std::string& target) {
    signals::endIfRequested();
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      int error = errno;
      raiseWithCause(failureForErrno(FileOperation::Create, error), subject_, "cannot replace",
                     std::strerror(error));
    }
    renamed_ = true;
  }

 private:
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

  static std::string temporaryName(const std::string& target) {
    std::size_t slash = target.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, nameStart) + "." +
           target.substr(nameStart, kMostNameInTemporary) + ".XXXXXX";
  }

  // Made with no access for others until its permissions are set.
  static int create(std::string& pattern, const std::string& subject) {
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) raiseErrno(FileOperation::Create, errno, subject);
    return fd;
  }

  std::string subject_;
  std::string path_;
  Descriptor fd_;
  bool renamed_ = false;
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

}  // namespace

FileReplacement PosixFileSystem::replaceFile(const std::string& name, std::string_view bytes) {
  const std::string path = pathOf(name);
  ReplacedFile target = replacedFile(path);
  Descriptor folder(openFolder(folderOf(target.path), path));
  Replacement replacement(target.path, path);
  replacement.write(bytes);
  replacement.finish(target);
  replacement.renameOver(target.path);
  syncFolder(folder, path);
  return FileReplacement{target.otherLinks};
}

}  // namespace merv
