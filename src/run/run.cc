#include "run/run.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "failure/run_end.h"
#include "run/compare_cycle.h"
#include "run/run_context.h"
#include "run/start_up.h"
#include "failure/failure.h"

namespace merv {

namespace {

void showFailureReport(OutputChannel& screen, const Failure& failure) {
  screen.writeTextLine("");
  std::string line(failureMessage(failure.number()));
  line += " in line ";
  line += std::to_string(failure.step());
  screen.writeTextLine(line);
}

void showStopNotice(OutputChannel& screen, int step) {
  screen.writeTextLine("");
  screen.writeTextLine("STOP in line " + std::to_string(step));
}

void showBreakNotice(OutputChannel& screen) {
  screen.writeTextLine("");
  screen.writeText("*Break*");
}

// Blocks of the report still in its buffer are written before any notice: a disk that filled
// while they were written is the failure that came first.
std::optional<Failure> flushReport(RunContext& run) {
  try {
    run.channels.flushReport();
    return std::nullopt;
  } catch (Failure& failure) {
    failure.stampStep(run.steps.current());
    return failure;
  }
}

// The end of every run: a line end, every channel closed. A failure while closing (the last
// block of the report that does not fit) is shown, and the run ends as failed.
int endRun(RunContext& run, int status) {
  OutputChannel& screen = run.console.screenChannel();
  screen.writeTextLine("");
  try {
    run.channels.closeAll();
  } catch (Failure& failure) {
    failure.stampStep(run.steps.current());
    showFailureReport(screen, failure);
    screen.writeTextLine("");
    status = kExitFailure;
  }
  run.screen.flush();
  return status;
}

// A run that stops after a medium could not be read whole has not done all it was asked.
bool anyMediumCutShort(const RunContext& run) {
  return std::ranges::any_of(run.listings, &ListingTally::mediumCutShort);
}

RunOutcome outcomeOf(RunContext& run, int exitStatus) {
  RunOutcome outcome;
  outcome.exitStatus = exitStatus;
  outcome.settings = run.settings;
  outcome.compareFilesBegun = run.compareFilesBegun;
  outcome.listings = run.listings;
  return outcome;
}

RunOutcome endWithFailure(RunContext& run, Failure failure) {
  failure.stampStep(run.steps.current());
  if (auto earlier = flushReport(run)) failure = *earlier;
  showFailureReport(run.console.screenChannel(), failure);
  RunOutcome outcome = outcomeOf(run, endRun(run, kExitFailure));
  outcome.failure = failure;
  return outcome;
}

// The screen already shows the refusal; the channels are closed as at every end.
RunOutcome endWithQuestionAskedAgain(RunContext& run) {
  int question = run.steps.current();
  if (auto earlier = flushReport(run)) return endWithFailure(run, *earlier);
  RunOutcome outcome = outcomeOf(run, endRun(run, kExitUsage));
  outcome.questionAskedAgain = question;
  return outcome;
}

// A file that the checks of a scripted run saw is not that file any more: the run ends as at
// a question asked again, without using it.
RunOutcome endWithCheckedFileChanged(RunContext& run, const CheckedFileChanged& change) {
  if (auto earlier = flushReport(run)) return endWithFailure(run, *earlier);
  RunOutcome outcome = outcomeOf(run, endRun(run, kExitUsage));
  outcome.changedFile = change.name();
  return outcome;
}

// The break key, the end of keyboard input, or a signal that ends the run.
RunOutcome endWithBreak(RunContext& run) {
  if (auto earlier = flushReport(run)) return endWithFailure(run, *earlier);
  showBreakNotice(run.console.screenChannel());
  return outcomeOf(run, endRun(run, kExitBreak));
}

// Standard output is lost: nothing more can be shown, but every channel is still closed, so a
// report file gets its end mark.
RunOutcome endWithScreenLost(RunContext& run, const ScreenLost& lost) {
  run.channels.endReportLine();
  RunOutcome outcome = outcomeOf(run, kExitFailure);
  try {
    run.channels.closeAll();
  } catch (Failure& failure) {
    failure.stampStep(run.steps.current());
    outcome.failure = failure;
  }
  outcome.screenLost = lost;
  return outcome;
}

// A write of the table that failed ends the run as failed, every channel closed.
RunOutcome endWithTableFailure(RunContext& run, const TableWriteFailed& failed) {
  run.channels.endReportLine();
  if (auto earlier = flushReport(run)) return endWithFailure(run, *earlier);
  RunOutcome outcome = outcomeOf(run, endRun(run, kExitFailure));
  outcome.tableFailure = failed.line;
  return outcome;
}

// The records no name matched, while the catalogue is still open: only where every compare
// file was read whole.
struct UnseenAtTheStop {
  std::optional<std::string> table;
  std::optional<std::string> failure;
};

UnseenAtTheStop unseenAtTheStop(RunContext& run, const RunOptions& options) {
  UnseenAtTheStop unseen;
  if (options.unseen == nullptr ||
      std::ranges::any_of(run.listings, &ListingTally::cutShort)) {
    return unseen;
  }
  try {
    unseen.table = options.unseen->table(run.channels.catalogue());
  } catch (const Failure& failure) {
    unseen.failure = failureReason(failure);
  }
  return unseen;
}

RunOutcome runToItsEnd(RunContext& run, const RunOptions& options) {
  run.console.setAnswersGivenInAdvance(options.answersGivenInAdvance);
  try {
    try {
      run.screen.clear();
      startUp(run);
      runCompareFiles(run);
    } catch (const std::bad_alloc&) {
      throw Failure(kOutOfMemory);
    }
  } catch (const Failure& failure) {
    return endWithFailure(run, failure);
  } catch (const StopRequested& stop) {
    if (auto earlier = flushReport(run)) return endWithFailure(run, *earlier);
    UnseenAtTheStop unseen = unseenAtTheStop(run, options);
    showStopNotice(run.console.screenChannel(), stop.step());
    RunOutcome outcome =
        outcomeOf(run, endRun(run, anyMediumCutShort(run) ? kExitFailure : kExitSuccess));
    outcome.unseenTable = std::move(unseen.table);
    outcome.unseenFailure = std::move(unseen.failure);
    return outcome;
  } catch (const BreakRequested&) {
    return endWithBreak(run);
  } catch (const TerminationRequested&) {
    return endWithBreak(run);
  } catch (const QuestionAskedAgain&) {
    return endWithQuestionAskedAgain(run);
  } catch (const CheckedFileChanged& change) {
    return endWithCheckedFileChanged(run, change);
  } catch (const TableWriteFailed& failed) {
    return endWithTableFailure(run, failed);
  }
}

// The table of matches is closed at every end of the run, complete up to its last row.
void closeTable(MatchTable& table, RunOutcome& outcome) {
  try {
    table.close();
  } catch (const TableWriteFailed& failed) {
    if (!outcome.tableFailure) outcome.tableFailure = failed.line;
    if (outcome.exitStatus == kExitSuccess) outcome.exitStatus = kExitFailure;
  } catch (const ScreenLost& lost) {
    if (!outcome.screenLost) outcome.screenLost = lost;
    if (outcome.exitStatus == kExitSuccess) outcome.exitStatus = kExitFailure;
  }
}

}  // namespace

RunOutcome runMerv(Platform& platform, const RunOptions& options) {
  RunContext run(platform, options);
  RunOutcome outcome;
  try {
    outcome = runToItsEnd(run, options);
  } catch (const ScreenLost& lost) {
    outcome = endWithScreenLost(run, lost);
  }
  if (options.matches != nullptr) closeTable(*options.matches, outcome);
  return outcome;
}

}  // namespace merv
