#include "platform/process/errno_failures.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace merv {

namespace {

// error                       open for  create  record  read  write  close  lock  open     print
//                             reading           open                             printer  byte
// EAGAIN (write)                                               24
// EWOULDBLOCK (lock)                                                        55
// ENOSPC (printer)                                                                 27       27
// EIO (printer)                                                                    25       25
// ENXIO, ENODEV (printer)                                                          68
// ENOSPC, EDQUOT, EFBIG          61        61      61     61    61     61
// EROFS                          70        70      70     70    70     70
// EIO                            72        72      72     72    72     72
// ENXIO, ENODEV, ENOMEDIUM       71        71      71     71    71     71
// EMFILE, ENFILE                 67        67      67     72    72     72
// ENOMEM                          7         7       7      7     7      7      7      7
// any other: ENOENT, ENOTDIR,    53        67      67     72    72     72     55     68       25
//   ENAMETOOLONG, ELOOP, EACCES,
//   EPERM, EISDIR, ETXTBSY ...
//
// A file that cannot be read is "File not found" to the one who asked for it; a file that
// cannot be created is "Too many files", whatever stopped it, unless the drive itself is at
// fault; a transfer that fails for a reason of its own is a media error. A printer's device
// that has no printer behind it is unavailable, one out of paper refuses with ENOSPC, and
// one in trouble with EIO. The rows of one operation come before the rows for any.

using Operations = unsigned;

constexpr Operations bit(FileOperation operation) { return 1u << static_cast<unsigned>(operation); }

constexpr Operations kFileOperations =
    bit(FileOperation::OpenForReading) | bit(FileOperation::Create) |
    bit(FileOperation::OpenRecordFile) | bit(FileOperation::Read) | bit(FileOperation::Write) |
    bit(FileOperation::Close);
constexpr Operations kAnyOpen = bit(FileOperation::OpenForReading) | bit(FileOperation::Create) |
                                bit(FileOperation::OpenRecordFile);
constexpr Operations kPrinter = bit(FileOperation::OpenPrinter) | bit(FileOperation::PrintByte);
constexpr Operations kAnyOperation = ~0u;

struct ErrnoRow {
  int error;
  Operations operations;
  int failure;
  const char* reason = nullptr;  // merv's words where the system's would mislead
};

constexpr ErrnoRow kTable[] = {
    {EAGAIN, bit(FileOperation::Write), kDeviceTimeout, "no reader takes the bytes"},
    {EWOULDBLOCK, bit(FileOperation::Lock), kFileAlreadyOpen, "in use by another run"},
    {ENOSPC, kPrinter, kOutOfPaper},
    {EIO, kPrinter, kDeviceFault},
    {ENXIO, bit(FileOperation::OpenPrinter), kDeviceUnavailable, "no such device"},
    {ENODEV, bit(FileOperation::OpenPrinter), kDeviceUnavailable, "no such device"},
    {ENOSPC, kFileOperations, kDiskFull},
    {EDQUOT, kFileOperations, kDiskFull},
    {EFBIG, kFileOperations, kDiskFull},
    {EROFS, kFileOperations, kDiskWriteProtect},
    {EIO, kFileOperations, kDiskMediaError},
    {ENXIO, kFileOperations, kDiskNotReady},
    {ENODEV, kFileOperations, kDiskNotReady},
    {ENOMEDIUM, kFileOperations, kDiskNotReady},
    {EMFILE, kAnyOpen, kTooManyFiles},
    {ENFILE, kAnyOpen, kTooManyFiles},
    {ENOMEM, kAnyOperation, kOutOfMemory},
};

const ErrnoRow* rowFor(FileOperation operation, int error) {
  for (const ErrnoRow& row : kTable) {
    if (row.error == error && (row.operations & bit(operation)) != 0) return &row;
  }
  return nullptr;
}

int otherwise(FileOperation operation) {
  switch (operation) {
    case FileOperation::OpenForReading: return kFileNotFound;
    case FileOperation::Create:
    case FileOperation::OpenRecordFile: return kTooManyFiles;
    case FileOperation::Lock: return kFileAlreadyOpen;
    case FileOperation::OpenPrinter: return kDeviceUnavailable;
    case FileOperation::PrintByte: return kDeviceFault;
    case FileOperation::Read:
    case FileOperation::Write:
    case FileOperation::Close: break;
  }
  return kDiskMediaError;
}

std::string_view actionOf(FileOperation operation) {
  switch (operation) {
    case FileOperation::OpenForReading:
    case FileOperation::OpenRecordFile:
    case FileOperation::OpenPrinter: return "cannot open";
    case FileOperation::Create:
    case FileOperation::Lock: return "cannot create";
    case FileOperation::Read: return "cannot read";
    case FileOperation::Write:
    case FileOperation::PrintByte: return "cannot write";
    case FileOperation::Close: break;
  }
  return "cannot close";
}

}  // namespace

int failureForErrno(FileOperation operation, int error) {
  const ErrnoRow* row = rowFor(operation, error);
  return row != nullptr ? row->failure : otherwise(operation);
}

std::shared_ptr<const FailureCause> errnoCause(FileOperation operation, int error,
                                               std::string_view subject) {
  const ErrnoRow* row = rowFor(operation, error);
  try {
    std::string reason = row != nullptr && row->reason != nullptr ? row->reason
                                                                   : std::strerror(error);
    return shareCause(
        FailureCause{std::string(subject), std::string(actionOf(operation)), std::move(reason),
                     error == EPIPE});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void raiseErrno(FileOperation operation, int error, std::string_view subject) {
  raiseFailure(failureForErrno(operation, error), errnoCause(operation, error, subject));
}

}  // namespace merv
