#pragma once
// The date and time of an entry as a DOS directory keeps it, from the forms that media give.

#include "media/medium_directory.h"
#include "platform/files/file_system.h"

namespace merv {

// A DOS date word (years since 1980, month, day) and time word (hour, minute, two-second
// units); a date of 0 is no date, all zero.
inline DosStamp dosStampOf(unsigned date, unsigned time) {
  constexpr int kFirstYear = 1980;
  if (date == 0) return {};
  return DosStamp{kFirstYear + static_cast<int>(date >> 9), static_cast<int>(date >> 5 & 0xF),
                  static_cast<int>(date & 0x1F),            static_cast<int>(time >> 11),
                  static_cast<int>(time >> 5 & 0x3F),       static_cast<int>((time & 0x1F) * 2)};
}

// A time of the local clock, as a folder or an archive gives it.
inline DosStamp dosStampOf(const LocalTime& time) {
  return DosStamp{time.year, time.month, time.day, time.hour, time.minute, time.second};
}

}  // namespace merv
