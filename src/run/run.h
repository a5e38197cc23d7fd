#pragma once
// One whole run of merv on a machine, from the banner to the notice that ends it.

#include "platform/platform.h"

namespace merv {

inline constexpr int kExitStop = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBreak = 130;

// Start-up, then the compare files; then the stop notice, the fatal failure report or the
// break notice, every channel closed. Gives the exit status.
int runMerv(Platform& platform);

}  // namespace merv
