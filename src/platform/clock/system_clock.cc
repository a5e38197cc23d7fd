/*
 * Converts the current time to a local calendar date.
 */
#include "platform/clock/system_clock.h"

#include <ctime>

namespace merv {

namespace {

constexpr int kTmYearBase = 1900;

}  // namespace

CalendarDate SystemClock::today() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // A failed conversion gives the default date, 1 January 1980.
  if (localtime_r(&now, &local) == nullptr) return CalendarDate{};
  // tm_mon counts from 0.
  return CalendarDate{local.tm_year + kTmYearBase, local.tm_mon + 1, local.tm_mday};
}

}  // namespace merv
