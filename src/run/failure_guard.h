#pragma once
// The failure guard: while it is set, a failure runs its handler step instead of ending the
// run. The flow catches a Failure and asks the guard whether its handler takes it.

#include <optional>

#include "failure/failure.h"

namespace merv {

class FailureGuard {
 public:
  void setGuard(int handlerStep) { handlerStep_ = handlerStep; }
  void clearGuard() { handlerStep_.reset(); }
  bool isSet() const { return handlerStep_.has_value(); }
  std::optional<int> handlerStep() const { return handlerStep_; }
  bool inHandler() const { return inHandler_; }

  // A failure came: true when the handler takes it (a guard is set and no failure is being
  // handled); it is then remembered and the handler runs until resumeAt. False: the failure
  // is fatal and the caller lets it go on to the end of the run.
  bool takeFailure(const Failure& failure) {
    if (!handlerStep_ || inHandler_) return false;
    inHandler_ = true;
    failureNumber_ = failure.number();
    failureStep_ = failure.step();
    return true;
  }
  // Ends the handler; the run goes on at `step` with the guard still set.
  void resumeAt(int step) {
    inHandler_ = false;
    resumedAt_ = step;
  }

  int failureNumber() const { return failureNumber_; }
  int failureStep() const { return failureStep_; }
  int resumedAt() const { return resumedAt_; }

 private:
  std::optional<int> handlerStep_;
  bool inHandler_ = false;
  int failureNumber_ = 0;
  int failureStep_ = 0;
  int resumedAt_ = 0;
};

}  // namespace merv
