#pragma once
// What a name given for a channel names: a device (the part before ":" is a device name,
// matched without regard to case), a disk file (an optional drive letter and colon, then the
// path as typed), or nothing acceptable.

#include <string>
#include <string_view>

namespace merv {

struct ChannelName {
  enum class Kind { DiskFile, Printer, Screen, Keyboard, Unavailable, BadName } kind;
  int printer = 0;   // 1 to 3, for a printer
  std::string path;  // the file's path without any drive letter, for a disk file
};

// A disk file's name must hold no character below 32, and its last part (after the last "/")
// must be non-empty, must not start with a dot and may have at most eight characters before
// a dot. A last part without a dot may be of any length.
ChannelName parseChannelName(std::string_view name);

// For a name that parseChannelName finds no acceptable name: which rule it breaks, in words
// ("a character below 32", "more than eight characters before the point in its last part").
std::string nameProblem(std::string_view name);

}  // namespace merv
