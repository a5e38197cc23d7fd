#pragma once
// The numbered failures that merv's operations raise, and the exception that carries one.

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace merv {

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kDivisionByZero = 11;
inline constexpr int kOutOfStringSpace = 14;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kFieldOverflow = 50;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kDiskWriteProtect = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;

// What stood behind a failure of the operating system, in words for the user: the file, what
// was being done to it and the system's own reason, as in "REP.TXT: cannot create: No such
// file or directory". UTF-8.
struct FailureCause {
  std::string subject;  // the file or device, as it was named
  std::string action;   // "cannot create", "cannot read" ...
  std::string reason;   // the operating system's words for the error
  bool readerGone = false;  // a write to a pipe whose reader has closed it
};

// A failure: its number and the step in which the failing operation stands. The step is 0
// until a caller that knows it stamps it; the first stamp wins, so a subroutine step such as
// the record fetch (1540) names itself and not the step that called it. A failure that the
// operating system caused carries that cause; copying a failure never allocates.
class Failure : public std::exception {
 public:
  explicit Failure(int number, int step = 0,
                   std::shared_ptr<const FailureCause> cause = nullptr) noexcept
      : number_(number), step_(step), cause_(std::move(cause)) {}

  int number() const noexcept { return number_; }
  int step() const noexcept { return step_; }
  void stampStep(int step) noexcept {
    if (step_ == 0) step_ = step;
  }
  // The cause, or nullptr for a failure of merv's own rules.
  const FailureCause* cause() const noexcept { return cause_.get(); }
  const char* what() const noexcept override { return "merv failure"; }

 private:
  int number_;
  int step_;
  std::shared_ptr<const FailureCause> cause_;
};

// The cause as a value a failure can carry; nullptr when there is no memory even for that, so
// that the failure itself is still raised.
inline std::shared_ptr<const FailureCause> shareCause(FailureCause cause) noexcept {
  try {
    return std::make_shared<const FailureCause>(std::move(cause));
  } catch (...) {
    return nullptr;
  }
}

// Raises failure `number`; `step` may be left 0 for the caller to stamp.
[[noreturn]] inline void raiseFailure(int number, int step = 0) { throw Failure(number, step); }

// Raises failure `number` with what the operating system said.
[[noreturn]] inline void raiseFailure(int number, std::shared_ptr<const FailureCause> cause) {
  throw Failure(number, 0, std::move(cause));
}

// Runs `work`, naming `step` in any failure it raises that names no step yet: for the
// operations that report failures for a step of their own, such as the record fetch.
template <typename Work>
auto withinStep(int step, Work&& work) {
  try {
    return work();
  } catch (Failure& failure) {
    failure.stampStep(step);
    throw;
  }
}

// The message of a failure number, exactly as the user sees it ("File not found").
std::string_view failureMessage(int number);

// Why the failure came, in the system's words where it caused it, else the failure's message.
inline std::string failureReason(const Failure& failure) {
  if (const FailureCause* cause = failure.cause()) return cause->reason;
  return std::string(failureMessage(failure.number()));
}

}  // namespace merv
