#pragma once
// The report set-up and the compare-file cycle, steps 440 to 700.

#include "run/run_context.h"

namespace merv {

namespace step {
inline constexpr int kReportPrompt = 440;
inline constexpr int kReportReply = 450;
inline constexpr int kOpenReport = 460;
inline constexpr int kReportWidth = 470;
inline constexpr int kCompareFileQuestion = 510;
inline constexpr int kSignificantCharsQuestion = 520;
inline constexpr int kOpeningText = 550;
inline constexpr int kStopTest = 560;
inline constexpr int kOpenCompareFile = 570;
inline constexpr int kRecordCount = 580;
inline constexpr int kHeadingTitle = 610;
inline constexpr int kHeadingCatalogue = 620;
inline constexpr int kHeadingCompareFile = 630;
inline constexpr int kHeadingReport = 640;
inline constexpr int kHeadingSignificantChars = 650;
inline constexpr int kHeadingEnd = 660;
}  // namespace step

// Asks for the report and the compare files and writes the report, until the empty name
// stops the run. It never returns: the run ends with the stop, a failure or the break.
[[noreturn]] void runCompareFiles(RunContext& run);

}  // namespace merv
