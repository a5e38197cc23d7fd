#pragma once
// A moment as the local clock shows it, for the times of files and archive entries.

#include <ctime>

#include "platform/files/file_system.h"

namespace merv {

// All zero when the moment cannot be shown.
LocalTime localTimeOf(std::time_t seconds);

}  // namespace merv
