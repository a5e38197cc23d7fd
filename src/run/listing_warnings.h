#pragma once
// What a scripted run says of a compare file whose names it may have missed: the lines that
// name a file and were not looked up, by their cause, in the summary's words; the warning
// that names the option that looks them up; and the warning for a file of which nothing was
// found that looks like the output of a tool whose names merv cannot read from it.

#include <optional>
#include <string>

#include "matcher/match_listener.h"
#include "run/scripted_answers.h"

namespace merv {

// "; not looked up: 4 lower case, 2 indented", or nothing where every count is 0. The words
// stay the same whatever the counts, so that a script can read them.
std::string notLookedUpText(const MatchCounts& counts);

// "4 names in lower case were not looked up; -i looks them up", and the like, joined; nothing
// where no option would look the lines up.
std::optional<std::string> missedNamesWarning(const MatchCounts& counts,
                                              const ScriptOptions& options);

// "no name was found, and it looks like ls -l output ...", or nothing.
std::optional<std::string> lookAlikeWarning(const MatchCounts& counts);

// The counts of a compare file added to the total; the names not looked up of a text file
// only (`withMissedNames`), as a medium's listing has counts of its own.
void addCounts(MatchCounts& total, const MatchCounts& counts, bool withMissedNames);

}  // namespace merv
