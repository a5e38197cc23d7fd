#pragma once
// Whole numbers are 16-bit signed; reals become whole numbers by rounding halves away from zero.

#include <cmath>
#include <cstdint>

#include "failure/failure.h"

namespace merv {

inline constexpr int kWholeNumberMin = -32768;
inline constexpr int kWholeNumberMax = 32767;

// Rounds to the nearest whole number, halves away from zero (2.5 gives 3, -2.5 gives -3);
// raises 6 "Overflow" for a result outside -32768 to 32767.
inline int roundToWhole(double value) {
  double rounded = std::round(value);  // std::round rounds halves away from zero
  if (!(rounded >= kWholeNumberMin && rounded <= kWholeNumberMax)) raiseFailure(kOverflow);
  return static_cast<int>(rounded);
}

}  // namespace merv
