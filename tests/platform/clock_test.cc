#include <gtest/gtest.h>

#include "platform/fakes/fixed_clock.h"
#include "platform/clock/system_clock.h"

namespace merv {
namespace {

TEST(FixedClock, GivesTheDateItWasMadeWith) {
  CalendarDate date = FixedClock(CalendarDate{1986, 3, 5}).today();
  EXPECT_EQ(date.year, 1986);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.day, 5);
}

// Catches a year left counted from 1900 and a month counted from 0.
TEST(SystemClock, GivesACalendarDateOfThisCentury) {
  CalendarDate date = SystemClock().today();
  EXPECT_GE(date.year, 2000);
  EXPECT_LT(date.year, 2100);
  EXPECT_GE(date.month, 1);
  EXPECT_LE(date.month, 12);
  EXPECT_GE(date.day, 1);
  EXPECT_LE(date.day, 31);
}

}  // namespace
}  // namespace merv
