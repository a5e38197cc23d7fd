#pragma once
// A clock that always gives the same date, for tests.

#include "platform/clock/clock.h"

namespace merv {

class FixedClock final : public Clock {
 public:
  explicit FixedClock(CalendarDate date) : date_(date) {}
  CalendarDate today() const override { return date_; }

 private:
  CalendarDate date_;
};

}  // namespace merv
