#pragma once
// The ways a run ends besides a fatal failure: the stop, the break key, a signal that asks the
// run to end, and a question asked again in a scripted run.

#include <exception>
#include <string>
#include <utility>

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

// A file that a scripted run checked is not the file it checked any more when the run comes to
// use it (replaced, moved, or made since the check): the run ends as at a question asked
// again, without using it. `name` is the file as the run named it, UTF-8.
class CheckedFileChanged : public std::exception {
 public:
  explicit CheckedFileChanged(std::string name) noexcept : name_(std::move(name)) {}
  const std::string& name() const noexcept { return name_; }
  const char* what() const noexcept override { return "checked file changed"; }

 private:
  std::string name_;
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

// A signal that ends the run (SIGTERM, SIGHUP, SIGQUIT; SIGINT where nothing asks questions)
// came while the machine waited for a file or a device that did not answer (the open of a
// FIFO without its other end, a read that has no data yet, a printer that does not take
// bytes) or while a long piece of work went on. The run ends as at the break; merv-catalogue
// leaves its catalogue as it was.
class TerminationRequested : public std::exception {
 public:
  explicit TerminationRequested(std::string signalName = {}) noexcept
      : signalName_(std::move(signalName)) {}
  // The signal in the system's words: "Terminated", "Hangup", "Interrupt".
  const std::string& signalName() const noexcept { return signalName_; }
  const char* what() const noexcept override { return "termination requested"; }

 private:
  std::string signalName_;
};

// Standard output, on which the screen is drawn, cannot be written: a full disk, a file-size
// limit, a closed pipe. The run ends at once with every channel closed (a report file gets its
// end mark) and nothing more on the screen; the process then says why, or, for a closed pipe,
// ends quietly as a writer to a closed pipe does.
class ScreenLost : public std::exception {
 public:
  ScreenLost(std::string reason, bool closedPipe) noexcept
      : reason_(std::move(reason)), closedPipe_(closedPipe) {}
  // The system's words for what stopped the write: "No space left on device".
  const std::string& reason() const noexcept { return reason_; }
  bool closedPipe() const noexcept { return closedPipe_; }
  const char* what() const noexcept override { return "standard output lost"; }

 private:
  std::string reason_;
  bool closedPipe_;
};

// The stop notice for `step` and the end of the run.
[[noreturn]] inline void stopRun(int step) { throw StopRequested(step); }

}  // namespace merv
