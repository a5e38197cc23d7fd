/*
 * Looks a failure number up in a constant table, front to back, and gives its text, or one
 * catch-all text when no row matches.
 */
#include "failure/failure.h"

#include <array>
#include <utility>

namespace merv {

// The view returned points into a string literal, so it stays valid for the whole run.
std::string_view failureMessage(int number) {
  // The size must equal the rows: a spare pair would be zero-filled and give number 0 an empty
  // message.
  static constexpr std::array<std::pair<int, std::string_view>, 21> kMessages{{
      {kIllegalFunctionCall, "Illegal function call"},
      {kOverflow, "Overflow"},
      {kOutOfMemory, "Out of memory"},
      {kDivisionByZero, "Division by zero"},
      {kOutOfStringSpace, "Out of string space"},
      {kDeviceTimeout, "Device Timeout"},
      {kDeviceFault, "Device Fault"},
      {kOutOfPaper, "Out of Paper"},
      {kFieldOverflow, "FIELD overflow"},
      {kBadFileNumber, "Bad file number"},
      {kFileNotFound, "File not found"},
      {kBadFileMode, "Bad file mode"},
      {kFileAlreadyOpen, "File already open"},
      {kDiskFull, "Disk full"},
      {kInputPastEnd, "Input past end"},
      {kBadRecordNumber, "Bad record number"},
      {kTooManyFiles, "Too many files"},
      {kDeviceUnavailable, "Device Unavailable"},
      {kDiskWriteProtect, "Disk Write Protect"},
      {kDiskNotReady, "Disk not Ready"},
      {kDiskMediaError, "Disk Media Error"},
  }};
  for (const auto& [n, message] : kMessages) {
    if (n == number) return message;
  }
  // Reached by a number without a row, such as 51.
  return "Unprintable error";
}

}  // namespace merv
