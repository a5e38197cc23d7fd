#include "platform/files/errno_failures.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <new>


namespace merv {

namespace {

// error                           open for   create   record   read   write   close
//                                 reading             open
// ENOSPC, EDQUOT                     61        61       61      61     61      61
// EFBIG                              61        61       61      61     61      61
// EROFS                              70        70       70      70     70      70
// EIO                                72        72       72      72     72      72
// ENXIO, ENODEV, ENOMEDIUM           71        71       71      71     71      71
// EMFILE, ENFILE                     67        67       67      72     72      72
// ENOMEM                              7         7        7       7      7       7
// any other: ENOENT, ENOTDIR,       53        67       67      72     72      72
//   ENAMETOOLONG, ELOOP, EACCES,
//   EPERM, EISDIR, ETXTBSY ...
//
// A file that cannot be read is "File not found" to the one who asked for it; a file that
// cannot be created is "Too many files", whatever stopped it, unless the drive itself is at
// fault; a transfer that fails for a reason of its own is a media error.

using Operations = unsigned;

constexpr Operations bit(FileOperation operation) { return 1u << static_cast<unsigned>(operation); }

constexpr Operations kAnyOperation = ~0u;
constexpr Operations kAnyOpen = bit(FileOperation::OpenForReading) | bit(FileOperation::Create) |
                                bit(FileOperation::OpenRecordFile);

struct ErrnoRow {
  int error;
  Operations operations;
  int failure;
};

constexpr ErrnoRow kTable[] = {
    {ENOSPC, kAnyOperation, kDiskFull},
    {EDQUOT, kAnyOperation, kDiskFull},
    {EFBIG, kAnyOperation, kDiskFull},
    {EROFS, kAnyOperation, kDiskWriteProtect},
    {EIO, kAnyOperation, kDiskMediaError},
    {ENXIO, kAnyOperation, kDiskNotReady},
    {ENODEV, kAnyOperation, kDiskNotReady},
    {ENOMEDIUM, kAnyOperation, kDiskNotReady},
    {EMFILE, kAnyOpen, kTooManyFiles},
    {ENFILE, kAnyOpen, kTooManyFiles},
    {ENOMEM, kAnyOperation, kOutOfMemory},
};

int otherwise(FileOperation operation) {
  switch (operation) {
    case FileOperation::OpenForReading: return kFileNotFound;
    case FileOperation::Create:
    case FileOperation::OpenRecordFile: return kTooManyFiles;
    case FileOperation::Read:
    case FileOperation::Write:
    case FileOperation::Close: break;
  }
  return kDiskMediaError;
}

std::string_view actionOf(FileOperation operation) {
  switch (operation) {
    case FileOperation::OpenForReading:
    case FileOperation::OpenRecordFile: return "cannot open";
    case FileOperation::Create: return "cannot create";
    case FileOperation::Read: return "cannot read";
    case FileOperation::Write: return "cannot write";
    case FileOperation::Close: break;
  }
  return "cannot close";
}

}  // namespace

int failureForErrno(FileOperation operation, int error) {
  for (const ErrnoRow& row : kTable) {
    if (row.error == error && (row.operations & bit(operation)) != 0) return row.failure;
  }
  return otherwise(operation);
}

std::shared_ptr<const FailureCause> errnoCause(FileOperation operation, int error,
                                               std::string_view subject) {
  try {
    return shareCause(FailureCause{std::string(subject), std::string(actionOf(operation)),
                                   std::strerror(error)});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void raiseErrno(FileOperation operation, int error, std::string_view subject) {
  raiseFailure(failureForErrno(operation, error), errnoCause(operation, error, subject));
}

}  // namespace merv
