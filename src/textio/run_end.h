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

// A question is about to be asked again (its reply was refused, or what it named could not be
// opened) while the answers were all given in advance: the next answer would go to the wrong
// question, so the run ends instead.
class QuestionAskedAgain : public std::exception {
 public:
  const char* what() const noexcept override { return "question asked again"; }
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
