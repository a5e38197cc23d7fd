#pragma once
// The local date of the system clock.

#include "platform/clock/clock.h"

namespace merv {

class SystemClock final : public Clock {
 public:
  CalendarDate today() const override;
};

}  // namespace merv
