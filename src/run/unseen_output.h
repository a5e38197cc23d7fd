#pragma once
// Where the records no name matched go after a scripted run (--unseen FILE): to standard
// output, or into a new file beside FILE that is renamed over it, so that FILE is never
// left half written. A run cut short writes none.

#include <optional>
#include <string>

#include "platform/files/file_system.h"
#include "run/run.h"

namespace merv {

// Writes the table the run made at its stop to `place` (a path, or "-") through `files`, which
// takes names as they are given. Gives the line for standard error where nothing was written;
// ScreenLost where standard output is lost.
std::optional<std::string> writeUnseenRecords(FileSystem& files, const std::string& place,
                                              const RunOutcome& outcome);

}  // namespace merv
