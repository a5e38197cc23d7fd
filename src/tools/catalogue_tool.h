#pragma once
// merv-catalogue: builds a catalogue from a text list, and checks a catalogue.

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace merv {

inline constexpr int kToolSuccess = 0;
inline constexpr int kToolFailure = 1;  // the work could not be done, or the catalogue is bad
inline constexpr int kToolUsage = 2;    // a bad argument; nothing opened

// Runs merv-catalogue with `arguments` (those after the program name) on `files`. Results go
// to `out`, reports and errors to `err`, as UTF-8. Gives the exit status.
int runCatalogueTool(const std::vector<std::string>& arguments, FileSystem& files,
                     std::ostream& out, std::ostream& err);

}  // namespace merv
