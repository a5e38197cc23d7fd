#pragma once
// What a scripted run says on standard error after its end, beyond what the screen shows: the
// file, what was being done and the cause of a fatal failure, or the question that was asked
// again and the answer it refused.

#include <optional>
#include <string>
#include <vector>

#include "run/run.h"
#include "run/scripted_answers.h"

namespace merv {

// The line for standard error, or nothing (the stop, the break).
std::optional<std::string> scriptedEndLine(const RunOutcome& outcome,
                                           const ScriptedAnswers& answers);

// The line for a checked file that is not that file any more (`name` in UTF-8).
std::string changedFileLine(const std::string& name);

// The summary: one line for each compare file begun, then the total. The words stay the same
// whatever the counts, so that a script can read them.
//   UP.DIR: 7 lines, 3 looked up, 2 found, 3 entries (cut short)
//   total: 2 files, 14 lines, 6 looked up, 4 found, 6 entries
std::vector<std::string> summaryLines(const RunOutcome& outcome);

}  // namespace merv
