#include "platform/files/posix_file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "bytes/cp437.h"
#include "platform/files/posix_descriptor.h"
#include "platform/process/errno_failures.h"
#include "platform/process/signals.h"
#include "failure/run_end.h"

namespace merv {

namespace {

using namespace posix_files;

constexpr int kNoFile = -1;
constexpr int kNoLimit = -1;
// How often the open of a FIFO for writing looks for a reader.
constexpr int kReaderPollMs = 50;
// How long a write still waits for a reader that is behind once the run is to end.
constexpr int kEndingGraceMs = 500;

bool isFifo(const std::string& path) {
  struct stat status{};
  return stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// The waits of an open file. Before it really waits it says so, and a signal that ends the run
// ends the wait with TerminationRequested; so does the break, which cannot wait for the next
// key read where what is not a disk file may never come or never end.
class Waiter {
 public:
  explicit Waiter(PosixFileSystem::BeforeWaiting beforeWaiting)
      : beforeWaiting_(std::move(beforeWaiting)) {}

  // Until `fd` is ready for `events`. A device or a FIFO whose writer never stops may be ready
  // for ever: the break ends its reading also without a wait.
  void await(int fd, short events) {
    signals::endIfRequested(signals::EndedBy::BreakOrTermination);
    if (signals::awaitUnlessEnding(fd, events, 0)) return;
    announce();
    signals::awaitUnlessEnding(fd, events, kNoLimit);
  }
  // A pause, where there is nothing to wait on yet.
  void pause(int ms) {
    announce();
    signals::awaitUnlessEnding(kNoFile, 0, ms);
  }
  // Until `fd` takes bytes again; once the run is to end, only for a short grace: false when
  // it took none in that time.
  bool awaitRoom(int fd) {
    using signals::EndedBy;
    using signals::Wait;
    if (signals::waitFor(fd, POLLOUT, 0, EndedBy::Nothing) == Wait::Ready) return true;
    announce();
    if (signals::waitFor(fd, POLLOUT, kNoLimit, EndedBy::BreakOrTermination) == Wait::Ready) {
      return true;
    }
    signals::breakEndsTheRun();
    return signals::waitFor(fd, POLLOUT, kEndingGraceMs, EndedBy::Nothing) == Wait::Ready;
  }

 private:
  void announce() {
    if (beforeWaiting_) beforeWaiting_();
  }

  PosixFileSystem::BeforeWaiting beforeWaiting_;
};

// Opened without blocking, so that no open waits for what may never come: a FIFO opened for
// reading has no writer yet (its reads wait instead), one opened for writing waits here for
// its reader.
int openDescriptor(const std::string& path, int flags, FileOperation operation, Waiter& waiter) {
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, kNewFileMode);
    if (fd >= 0) return fd;
    if (errno == ENXIO && isFifo(path)) {
      waiter.pause(kReaderPollMs);
    } else if (errno != EINTR) {
      raiseErrno(operation, errno, path);
    }
  }
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(std::string path, FileOperation operation, Waiter waiter)
      : path_(std::move(path)),
        waiter_(std::move(waiter)),
        fd_(openDescriptor(path_, flagsFor(operation), operation, waiter_)) {
    struct stat status = statusOf(fd_.get(), operation, path_);
    if (S_ISDIR(status.st_mode)) raiseErrno(operation, EISDIR, path_);
    identity_ = identityOf(status);
    regular_ = S_ISREG(status.st_mode);
    sequential_ = lseek(fd_.get(), 0, SEEK_CUR) < 0;
  }

  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t held = 0;
    if (offset < kLastOffset && size > 0) {
      std::uint64_t readable = std::min<std::uint64_t>(size, kLastOffset - offset);
      held = readHeld(offset, buffer, static_cast<std::size_t>(readable));
    }
    std::memset(buffer + held, 0, size - held);
    return held;
  }

  std::size_t readArrived(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (!sequential_) return readAt(offset, buffer, size);
    return readHeld(offset, buffer, size, Until::FirstBytes);
  }

  std::uint64_t length() override {
    return static_cast<std::uint64_t>(statusOf(fd_.get(), FileOperation::Read, path_).st_size);
  }

  FileIdentity identity() const override { return identity_; }
  bool seekable() const override { return !sequential_; }

 private:
  // Offsets from here on lie beyond any file and read as 00h.
  static constexpr std::uint64_t kLastOffset = std::numeric_limits<off_t>::max();

  enum class Until { Filled, FirstBytes };

  // Reads until `size` bytes (or, `FirstBytes`, any bytes) or the end of the file; gives how
  // many it got. A pipe, FIFO or terminal is read as it comes, from where the last read ended;
  // anything that is not a disk file may have no data yet and is waited for.
  std::size_t readHeld(std::uint64_t offset, char* buffer, std::size_t size,
                       Until until = Until::Filled) {
    if (sequential_ && offset != position_) raiseErrno(FileOperation::Read, ESPIPE, path_);
    std::size_t held = 0;
    while (held < size && (until == Until::Filled || held == 0)) {
      if (!regular_) waiter_.await(fd_.get(), POLLIN);
      ssize_t count = readSome(offset + held, buffer + held, size - held);
      if (count == 0) break;
      if (count > 0) {
        held += static_cast<std::size_t>(count);
      } else if (errno != EINTR && errno != EAGAIN) {
        raiseErrno(FileOperation::Read, errno, path_);
      }
    }
    position_ = offset + held;
    return held;
  }

  ssize_t readSome(std::uint64_t offset, char* buffer, std::size_t size) {
    if (sequential_) return read(fd_.get(), buffer, size);
    return pread(fd_.get(), buffer, size, static_cast<off_t>(offset));
  }

  // Read only, so that a catalogue the user may not write still opens; O_CREAT makes a
  // missing record file, empty, and opens an existing one without asking for write access.
  static int flagsFor(FileOperation operation) {
    return operation == FileOperation::OpenRecordFile ? O_RDONLY | O_CREAT : O_RDONLY;
  }

  std::string path_;
  Waiter waiter_;
  Descriptor fd_;
  FileIdentity identity_;
  bool regular_ = true;
  bool sequential_ = false;    // not seekable: read from where the last read ended
  std::uint64_t position_ = 0;  // where the last read ended
};

// O_APPEND: after a truncate the next bytes follow the new end, leaving no hole.
constexpr int kWriteFlags = O_WRONLY | O_APPEND;

// How an output file comes to be: made or emptied now, held as it is for a later use, made
// new, opened as it is (held when it is a regular file), or taken as it stands (standard
// output, which the shell opened).
enum class OutputUse { Replace, Hold, New, Existing, AsItStands };

// Opened at once or not at all: a held file is a regular one, so nothing is waited for.
int openWithoutWaiting(const std::string& path, int flags) {
  for (;;) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, kNewFileMode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

class PosixOutputFile final : public OutputFile {
 public:
  // Takes the descriptor `fd` opened on `path`. A disk file is emptied only once this run holds
  // it, and a held one not before it is used.
  PosixOutputFile(std::string path, Waiter waiter, int fd, OutputUse use)
      : path_(std::move(path)), waiter_(std::move(waiter)), fd_(fd) {
    struct stat status = statusOf(fd_.get(), FileOperation::Create, path_);
    identity_ = identityOf(status);
    mayBlock_ = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
    if (use == OutputUse::AsItStands) return;
    if (!S_ISREG(status.st_mode)) {
      if (use == OutputUse::Hold) {
        raiseFailure(kTooManyFiles,
                     shareCause(FailureCause{path_, "cannot hold", "not a regular file"}));
      }
      return;
    }
    holdForThisRun();
    if (use == OutputUse::Replace) empty();
  }

  // A pipe or FIFO whose reader takes nothing keeps the write waiting for ever: there, as on
  // the screen, a further ending signal ends merv at once.
  WriteResult append(std::string_view bytes) override {
    WriteResult result;
    while (result.written < bytes.size()) {
      std::optional<signals::UnboundedWait> mayNeverReturn;
      if (mayBlock_) mayNeverReturn.emplace();
      ssize_t count =
          write(fd_.get(), bytes.data() + result.written, bytes.size() - result.written);
      // A write that takes nothing without an error has no room left; one that still finds
      // no room after its wait has no reader that keeps up.
      int error = count < 0 ? errno : ENOSPC;
      if (count > 0) {
        result.written += static_cast<std::size_t>(count);
      } else if (error == EINTR || (error == EAGAIN && waiter_.awaitRoom(fd_.get()))) {
        continue;
      } else {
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
  // A file that holds nothing yet (a new one) is left as it is: on ext4 a cut to nothing makes
  // the close write the whole report back to the disk at once, a safeguard for a file rewritten
  // in place that a new file does not need.
  void empty() {
    if (statusOf(fd_.get(), FileOperation::Create, path_).st_size == 0) return;
    if (ftruncate(fd_.get(), 0) != 0) raiseErrno(FileOperation::Create, errno, path_);
  }

  // An exclusive lock for as long as the file is open: a file that another run holds is
  // refused and left as it is. A file system that has no locks lets the file be used without.
  void holdForThisRun() {
    if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
    raiseErrno(FileOperation::Lock, errno, path_);
  }

  std::string path_;
  Waiter waiter_;
  Descriptor fd_;
  FileIdentity identity_;
  bool mayBlock_ = false;
};

}  // namespace

std::string PosixFileSystem::pathOf(const std::string& name) const {
  return names_ == Names::AsGiven ? name : cp437ToTypedUtf8(name);
}

std::unique_ptr<InputFile> PosixFileSystem::openForReading(const std::string& name) {
  return std::make_unique<PosixInputFile>(pathOf(name), FileOperation::OpenForReading,
                                          Waiter(beforeWaiting_));
}

std::unique_ptr<OutputFile> PosixFileSystem::createForWriting(const std::string& name) {
  std::string path = pathOf(name);
  Waiter waiter(beforeWaiting_);
  int fd = openDescriptor(path, kWriteFlags | O_CREAT, FileOperation::Create, waiter);
  return std::make_unique<PosixOutputFile>(std::move(path), std::move(waiter), fd,
                                           OutputUse::Replace);
}

std::unique_ptr<OutputFile> PosixFileSystem::holdForWriting(const std::string& name) {
  std::string path = pathOf(name);
  int fd = openWithoutWaiting(path, kWriteFlags);
  if (fd < 0) raiseErrno(FileOperation::Create, errno, path);
  return std::make_unique<PosixOutputFile>(std::move(path), Waiter(beforeWaiting_), fd,
                                           OutputUse::Hold);
}

std::unique_ptr<OutputFile> PosixFileSystem::createNew(const std::string& name) {
  std::string path = pathOf(name);
  int fd = openWithoutWaiting(path, kWriteFlags | O_CREAT | O_EXCL);
  if (fd < 0 && errno == EEXIST) return nullptr;
  if (fd < 0) raiseErrno(FileOperation::Create, errno, path);
  return std::make_unique<PosixOutputFile>(std::move(path), Waiter(beforeWaiting_), fd,
                                           OutputUse::New);
}

std::unique_ptr<OutputFile> PosixFileSystem::openExisting(const std::string& name) {
  std::string path = pathOf(name);
  Waiter waiter(beforeWaiting_);
  int fd = openDescriptor(path, kWriteFlags | O_NOCTTY, FileOperation::Create, waiter);
  return std::make_unique<PosixOutputFile>(std::move(path), std::move(waiter), fd,
                                           OutputUse::Existing);
}

std::unique_ptr<OutputFile> PosixFileSystem::standardOutput() {
  const std::string name = "standard output";
  int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) raiseErrno(FileOperation::Create, errno, name);
  return std::make_unique<PosixOutputFile>(name, Waiter(beforeWaiting_), fd,
                                           OutputUse::AsItStands);
}

std::unique_ptr<OutputFile> PosixFileSystem::createByPath(const std::string& path) {
  Waiter waiter(beforeWaiting_);
  int fd = openDescriptor(path, kWriteFlags | O_CREAT, FileOperation::Create, waiter);
  return std::make_unique<PosixOutputFile>(path, std::move(waiter), fd, OutputUse::Replace);
}

std::optional<FileIdentity> PosixFileSystem::identifyByPath(const std::string& path) {
  struct stat status{};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return identityOf(status);
}

namespace {
FileFacts standardStreamFacts(int fd) {
  FileFacts facts;
  struct stat status{};
  if (fstat(fd, &status) != 0) {
    facts.problem = std::strerror(errno);
    return facts;
  }
  facts.identity = identityOf(status);
  facts.kind = kindOf(status);
  facts.readable = true;
  facts.terminal = isatty(fd) != 0;
  facts.pipe = S_ISFIFO(status.st_mode);
  return facts;
}
}  // namespace

FileFacts PosixFileSystem::inspectStandardInput() { return standardStreamFacts(STDIN_FILENO); }

FileFacts PosixFileSystem::inspectStandardOutput() { return standardStreamFacts(STDOUT_FILENO); }

std::unique_ptr<InputFile> PosixFileSystem::openRecordFile(const std::string& name) {
  return std::make_unique<PosixInputFile>(pathOf(name), FileOperation::OpenRecordFile,
                                          Waiter(beforeWaiting_));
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
  facts.kind = kindOf(status);
  facts.pipe = S_ISFIFO(status.st_mode);
  facts.readable = access(path.c_str(), R_OK) == 0;
  if (!facts.readable) facts.problem = std::strerror(errno);
  // A file is made in a folder that may be written and searched.
  int writing = facts.kind == FileFacts::Kind::Directory ? W_OK | X_OK : W_OK;
  facts.writable = access(path.c_str(), writing) == 0;
  if (!facts.writable) facts.writeProblem = std::strerror(errno);
  return facts;
}

namespace {
constexpr std::size_t kReadBlock = 64 * 1024;
}  // namespace

std::string PosixFileSystem::currentFolderName() {
  std::string path(PATH_MAX, '\0');
  if (getcwd(path.data(), path.size()) == nullptr) return {};
  path.resize(std::strlen(path.c_str()));
  return path.substr(path.rfind('/') + 1);
}

// One read after another through the waits of an open file, so that a FIFO or a pipe gives
// what its writer sends until it closes, and an ending signal ends the wait.
std::string PosixFileSystem::readToEnd(const std::string& name, std::size_t most) {
  std::unique_ptr<InputFile> file = openForReading(name);
  std::string bytes;
  while (bytes.size() < most) {
    signals::endIfRequested();
    std::size_t start = bytes.size();
    std::size_t wanted = std::min(kReadBlock, most - start);
    bytes.resize(start + wanted);
    std::size_t held = file->readAt(start, bytes.data() + start, wanted);
    bytes.resize(start + held);
    if (held < wanted) break;
  }
  return bytes;
}

}  // namespace merv
