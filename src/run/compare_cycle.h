#pragma once
// The report set-up (its name asked and the channel opened) and the compare-file cycle (each
// compare file asked for, headed, read line by line and closed) (steps 440 to 700).

#include "run/run_context.h"
#include "failure/steps.h"

namespace merv {

// Asks for the report and the compare files and writes the report, until the empty name
// stops the run. It never returns: the run ends with the stop, a failure or the break.
[[noreturn]] void runCompareFiles(RunContext& run);

}  // namespace merv
