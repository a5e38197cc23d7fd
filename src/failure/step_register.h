#pragma once
// The step the run is in, as the flow sets it: a failure that reaches the end of the run
// without a step of its own is reported for this one.

namespace merv {

class StepRegister {
 public:
  void enter(int step) noexcept { current_ = step; }
  int current() const noexcept { return current_; }

 private:
  int current_ = 0;
};

}  // namespace merv
