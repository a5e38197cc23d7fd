#pragma once
// What a scripted run says on standard error after its end, beyond what the screen shows: the
// file, what was being done and the cause of a fatal failure, or the question that was asked
// again and the answer it refused.

#include <optional>
#include <string>

#include "run/run.h"
#include "run/scripted_answers.h"

namespace merv {

// The line for standard error, or nothing (the stop, the break).
std::optional<std::string> scriptedEndLine(const RunOutcome& outcome,
                                           const ScriptedAnswers& answers);

}  // namespace merv
