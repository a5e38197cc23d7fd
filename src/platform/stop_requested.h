#pragma once
// Work given up because a signal asked the process to stop (signals::installStopRequests).

#include <exception>
#include <string>
#include <utility>

namespace merv {

class StopRequested : public std::exception {
 public:
  explicit StopRequested(std::string signalName) : signalName_(std::move(signalName)) {}

  // The signal in the system's words: "Terminated", "Interrupt", "Hangup".
  const std::string& signalName() const noexcept { return signalName_; }
  const char* what() const noexcept override { return "stop requested"; }

 private:
  std::string signalName_;
};

}  // namespace merv
