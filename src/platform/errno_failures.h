#pragma once
// The one table from the operating system's error numbers to merv's failures. The same error
// can mean different things to different operations (ENOENT is "File not found" when a file
// is opened for reading, but a file that cannot be created when it is created), so the table
// is kept by operation.

namespace merv {

enum class FileOperation { OpenForReading, Create, OpenRecordFile, Read, Write, Close };

// The failure number that `error` (an errno value) stands for in `operation`.
int failureForErrno(FileOperation operation, int error);

// Raises the failure of `error` in `operation`, with no step.
[[noreturn]] void raiseErrno(FileOperation operation, int error);

}  // namespace merv
