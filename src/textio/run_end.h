#pragma once
// The two ways a run ends besides a fatal failure: the stop, and the break key.

#include <exception>

namespace merv {

// The break key (Ctrl-C, Ctrl-Break), the end of keyboard input, or a signal that ends the
// process: the run ends with "*Break*".
class BreakRequested : public std::exception {
 public:
  const char* what() const noexcept override { return "break"; }
};

// The user asked for no further compare file: the run ends with "STOP in line <step>".
class StopRequested : public std::exception {
 public:
  explicit StopRequested(int step) noexcept : step_(step) {}
  int step() const noexcept { return step_; }
  const char* what() const noexcept override { return "stop"; }

 private:
  int step_;
};

}  // namespace merv
