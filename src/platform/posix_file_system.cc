#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/cp437.h"
#include "platform/errno_failures.h"
#include "platform/signals.h"
#include "platform/stop_requested.h"

namespace merv {

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr int kClosed = -1;

std::string pathOf(const std::string& name) { return cp437ToUtf8(name); }

FileIdentity identityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

struct stat statusOf(int fd, FileOperation operation, const std::string& path) {
  struct stat status{};
  if (fstat(fd, &status) != 0) raiseErrno(operation, errno, path);
  return status;
}

// One open descriptor, closed when the holder ends unless closed before.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ != kClosed) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  // Closes the descriptor; gives the errno of a failed close, or 0. An interrupted close has
  // still released the descriptor on Linux and is not retried.
  int close() {
    int result = ::close(fd_);
    fd_ = kClosed;
    return result == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_;
};

int openDescriptor(const std::string& path, int flags, FileOperation operation) {
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) return fd;
    if (errno != EINTR) raiseErrno(operation, errno, path);
  }
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(std::string path, FileOperation operation)
      : path_(std::move(path)), fd_(openDescriptor(path_, flagsFor(operation), operation)) {
    struct stat status = statusOf(fd_.get(), operation, path_);
    if (S_ISDIR(status.st_mode)) raiseErrno(operation, EISDIR, path_);
    identity_ = identityOf(status);
  }

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t held = 0;
    if (offset < kLastOffset) {
      std::uint64_t readable = std::min<std::uint64_t>(size, kLastOffset - offset);
      held = readHeld(offset, buffer, static_cast<std::size_t>(readable));
    }
    std::memset(buffer + held, 0, size - held);
    return held;
  }

  std::uint64_t length() override {
    return static_cast<std::uint64_t>(statusOf(fd_.get(), FileOperation::Read, path_).st_size);
  }

  FileIdentity identity() const override { return identity_; }

 private:
  // Offsets from here on lie beyond any file and read as 00h.
  static constexpr std::uint64_t kLastOffset = std::numeric_limits<off_t>::max();

  // Reads until `size` bytes or the end of the file; gives how many it got.
  std::size_t readHeld(std::uint64_t offset, char* buffer, std::size_t size) {
    std::size_t held = 0;
    while (held < size) {
      ssize_t count =
          pread(fd_.get(), buffer + held, size - held, static_cast<off_t>(offset + held));
      if (count == 0) break;
      if (count > 0) {
        held += static_cast<std::size_t>(count);
      } else if (errno != EINTR) {
        raiseErrno(FileOperation::Read, errno, path_);
      }
    }
    return held;
  }

  // Read only, so that a catalogue the user may not write still opens; O_CREAT makes a
  // missing record file, empty, and opens an existing one without asking for write access.
  static int flagsFor(FileOperation operation) {
    return operation == FileOperation::OpenRecordFile ? O_RDONLY | O_CREAT : O_RDONLY;
  }

  std::string path_;
  Descriptor fd_;
  FileIdentity identity_;
};

class PosixOutputFile final : public OutputFile {
 public:
  // O_APPEND: after a truncate the next bytes follow the new end, leaving no hole.
  explicit PosixOutputFile(std::string path)
      : path_(std::move(path)),
        fd_(openDescriptor(path_, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, FileOperation::Create)),
        identity_(identityOf(statusOf(fd_.get(), FileOperation::Create, path_))) {}

  WriteResult append(std::string_view bytes) override {
    WriteResult result;
    while (result.written < bytes.size()) {
      ssize_t count =
          write(fd_.get(), bytes.data() + result.written, bytes.size() - result.written);
      if (count > 0) {
        result.written += static_cast<std::size_t>(count);
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else {
        // A write that takes nothing without an error has no room left.
        int error = count < 0 ? errno : ENOSPC;
        result.failure = failureForErrno(FileOperation::Write, error);
        result.cause = errnoCause(FileOperation::Write, error, path_);
        break;
      }
    }
    return result;
  }

  void truncate(std::uint64_t length) override {
    if (ftruncate(fd_.get(), static_cast<off_t>(length)) != 0) {
      raiseErrno(FileOperation::Write, errno, path_);
    }
  }

  void close() override {
    if (int error = fd_.close(); error != 0) raiseErrno(FileOperation::Close, error, path_);
  }

  FileIdentity identity() const override { return identity_; }

 private:
  std::string path_;
  Descriptor fd_;
  FileIdentity identity_;
};

}  // namespace

std::unique_ptr<InputFile> PosixFileSystem::openForReading(const std::string& name) {
  return std::make_unique<PosixInputFile>(pathOf(name), FileOperation::OpenForReading);
}

std::unique_ptr<OutputFile> PosixFileSystem::createForWriting(const std::string& name) {
  return std::make_unique<PosixOutputFile>(pathOf(name));
}

std::unique_ptr<InputFile> PosixFileSystem::openRecordFile(const std::string& name) {
  return std::make_unique<PosixInputFile>(pathOf(name), FileOperation::OpenRecordFile);
}

std::optional<FileIdentity> PosixFileSystem::identify(const std::string& name) {
  struct stat status{};
  if (stat(pathOf(name).c_str(), &status) != 0) return std::nullopt;
  return identityOf(status);
}

// A look by stat and access: access asks the question of the real user, which merv is.
FileFacts PosixFileSystem::inspect(const std::string& name) {
  std::string path = pathOf(name);
  FileFacts facts;
  struct stat status{};
  if (stat(path.c_str(), &status) != 0) {
    facts.problem = std::strerror(errno);
    return facts;
  }
  facts.identity = identityOf(status);
  facts.kind = S_ISREG(status.st_mode)   ? FileFacts::Kind::Regular
               : S_ISDIR(status.st_mode) ? FileFacts::Kind::Directory
                                         : FileFacts::Kind::Other;
  facts.readable = access(path.c_str(), R_OK) == 0;
  if (!facts.readable) facts.problem = std::strerror(errno);
  return facts;
}

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;
// Writes go in blocks, so that a stop request is seen while a large file is written.
constexpr std::size_t kWriteBlock = 1024 * 1024;
// Room in the temporary file's name for its marks, within the 255 bytes a name may have.
constexpr std::size_t kMostNameInTemporary = 200;
constexpr mode_t kPermissionBits = 07777;

void stopIfRequested() {
  if (int signal = signals::stopRequested(); signal != 0) throw StopRequested(strsignal(signal));
}

[[noreturn]] void raiseWithCause(int failure, const std::string& subject, std::string_view action,
                                 std::string_view reason) {
  raiseFailure(failure,
               shareCause(FailureCause{subject, std::string(action), std::string(reason)}));
}

// An open that a stop request cuts short while it waits (a FIFO without a writer).
int openUntilStopped(const std::string& path, int flags, FileOperation operation) {
  for (;;) {
    stopIfRequested();
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != EINTR) raiseErrno(operation, errno, path);
  }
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

// The file that a replacement takes the place of, and the permissions it is to have.
struct ReplacedFile {
  std::string path;
  mode_t permissions = 0;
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
  ReplacedFile target{path, newFilePermissions()};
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
  target.permissions = status.st_mode & kPermissionBits;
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
      stopIfRequested();
      ssize_t count = ::write(fd_.get(), bytes.data(), std::min(bytes.size(), kWriteBlock));
      if (count > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        raiseErrno(FileOperation::Write, count < 0 ? errno : ENOSPC, subject_);
      }
    }
  }

  // Gives the file its permissions and puts it on the disk.
  void finish(mode_t permissions) {
    if (fchmod(fd_.get(), permissions) != 0) raiseErrno(FileOperation::Write, errno, subject_);
    while (fsync(fd_.get()) != 0) {
      if (errno != EINTR) raiseErrno(FileOperation::Write, errno, subject_);
    }
    if (int error = fd_.close(); error != 0) raiseErrno(FileOperation::Close, error, subject_);
  }

  void renameOver(const std::string& target) {
    stopIfRequested();
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      int error = errno;
      raiseWithCause(failureForErrno(FileOperation::Create, error), subject_, "cannot replace",
                     std::strerror(error));
    }
    renamed_ = true;
  }

 private:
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

std::string PosixFileSystem::readToEnd(const std::string& name, std::size_t most) {
  const std::string path = pathOf(name);
  Descriptor fd(openUntilStopped(path, O_RDONLY, FileOperation::OpenForReading));
  if (S_ISDIR(statusOf(fd.get(), FileOperation::OpenForReading, path).st_mode)) {
    raiseErrno(FileOperation::OpenForReading, EISDIR, path);
  }
  std::string bytes;
  std::string block(kReadBlock, '\0');
  while (bytes.size() < most) {
    stopIfRequested();
    ssize_t count = ::read(fd.get(), block.data(), std::min(block.size(), most - bytes.size()));
    if (count == 0) break;
    if (count > 0) {
      bytes.append(block.data(), static_cast<std::size_t>(count));
    } else if (errno != EINTR) {
      raiseErrno(FileOperation::Read, errno, path);
    }
  }
  return bytes;
}

void PosixFileSystem::replaceFile(const std::string& name, std::string_view bytes) {
  const std::string path = pathOf(name);
  ReplacedFile target = replacedFile(path);
  Descriptor folder(openFolder(folderOf(target.path), path));
  Replacement replacement(target.path, path);
  replacement.write(bytes);
  replacement.finish(target.permissions);
  replacement.renameOver(target.path);
  syncFolder(folder, path);
}

}  // namespace merv
