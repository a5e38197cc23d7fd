#pragma once
// A signal that ends the run (SIGTERM, SIGHUP, SIGQUIT; SIGINT where nothing asks questions)
// came while the machine waited for a file or a device that did not answer (the open of a
// FIFO without its other end, a read that has no data yet, a printer that does not take
// bytes) or while a long piece of work went on. The run ends as at the break; merv-catalogue
// leaves its catalogue as it was.

#include <exception>
#include <string>
#include <utility>

namespace merv {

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

}  // namespace merv
