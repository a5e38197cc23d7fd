#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/cp437.h"
#include "platform/errno_failures.h"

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

}  // namespace merv
