#pragma once
// The failure guard: while it is set, a failure runs its handler step instead of ending the
// run. The flow catches a Failure and asks the guard whether its handler takes it.

#include <optional>

namespace merv {

class FailureGuard {
 public:
  void setGuard(int handlerStep) { handlerStep_ = handlerStep; }
  void clearGuard() { handlerStep_.reset(); }

  // A failure came: true when the handler takes it (a guard is set and no failure is being
  // handled); the handler then runs until endHandler. False: the failure is fatal and the
  // caller lets it go on to the end of the run.
  bool takeFailure() {
    if (!handlerStep_ || inHandler_) return false;
    inHandler_ = true;
    return true;
  }
  // Ends the handler; the run goes on with the guard still set.
  void endHandler() { inHandler_ = false; }

 private:
  std::optional<int> handlerStep_;
  bool inHandler_ = false;
};

}  // namespace merv
