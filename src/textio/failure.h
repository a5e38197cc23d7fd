#pragma once
// The numbered failures that merv's operations raise, and the exception that carries one.

#include <exception>
#include <string_view>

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

// A failure: its number and the step in which the failing operation stands. The step is 0
// until a caller that knows it stamps it; the first stamp wins, so a subroutine step such as
// the record fetch (1540) names itself and not the step that called it.
class Failure : public std::exception {
 public:
  explicit Failure(int number, int step = 0) noexcept : number_(number), step_(step) {}

  int number() const noexcept { return number_; }
  int step() const noexcept { return step_; }
  void stampStep(int step) noexcept {
    if (step_ == 0) step_ = step;
  }
  const char* what() const noexcept override { return "merv failure"; }

 private:
  int number_;
  int step_;
};

// Raises failure `number`; `step` may be left 0 for the caller to stamp.
[[noreturn]] inline void raiseFailure(int number, int step = 0) { throw Failure(number, step); }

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

}  // namespace merv
