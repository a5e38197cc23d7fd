/*
 * Breaks a moment into local calendar fields through the reentrant localtime_r.
 */
#include "platform/files/local_time.h"

namespace merv {

LocalTime localTimeOf(std::time_t seconds) {
  constexpr int kFirstYear = 1900;
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return LocalTime{local.tm_year + kFirstYear, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,              local.tm_min,     local.tm_sec};
}

}  // namespace merv
