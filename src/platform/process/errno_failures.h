#pragma once
// The one table from the operating system's error numbers to merv's failures, for every
// adapter of the machine: files, locks and printer ports. The same error can mean different
// things to different operations (ENOENT is "File not found" when a file is opened for
// reading, but a file that cannot be created when it is created; EAGAIN is a reader that does
// not keep up when a write waits, but another run's lock when a lock is asked for), so the
// table is kept by operation.

#include <memory>
#include <string_view>

#include "failure/failure.h"

namespace merv {

enum class FileOperation {
  OpenForReading,
  Create,
  OpenRecordFile,
  Read,
  Write,
  Close,
  Lock,         // the exclusive hold of a report file for the run
  OpenPrinter,  // the open of a printer port's device, as the report
  PrintByte,    // a byte that a printer port's device refuses
};

// The failure number that `error` (an errno value) stands for in `operation`.
int failureForErrno(FileOperation operation, int error);

// The cause of `error` in `operation` on the file `subject` (UTF-8), in the user's words:
// "cannot create: No such file or directory".
std::shared_ptr<const FailureCause> errnoCause(FileOperation operation, int error,
                                               std::string_view subject);

// Raises the failure of `error` in `operation` on the file `subject`, with no step.
[[noreturn]] void raiseErrno(FileOperation operation, int error, std::string_view subject);

}  // namespace merv
