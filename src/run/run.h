#pragma once
// One whole run of merv on a machine, from the banner to the notice that ends it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "failure/exit_status.h"
#include "failure/failure.h"
#include "failure/run_end.h"
#include "platform/machine/platform.h"
#include "matcher/line_workers.h"
#include "matcher/match_listener.h"
#include "media/medium_source.h"
#include "run/match_table.h"
#include "run/unseen_records.h"
#include "run/scripted_answers.h"
#include "run/settings.h"

namespace merv {

struct RunOptions {
  // A scripted run: every answer is given in advance, so a question asked again ends the run.
  bool answersGivenInAdvance = false;
  ScriptOptions script{};
  // The compare files as the command line gives them, for the table and the counts.
  std::vector<std::string> listings{};
  MatchTable* matches = nullptr;  // the table of matches, open, or none
  UnseenRecords* unseen = nullptr;  // the audit of the records no name matched, or none
  // Says a line on standard error while the run goes on (a warning).
  std::function<void(const std::string&)> warn{};
  // The line work of a disk-file report on several cores, where the machine has threads.
  LineWorkOptions lineWork{};
};

// The counts of one compare file begun; a file not read to its end, or whose report page or
// rows could not be written whole, was cut short.
struct ListingTally {
  std::string listing;
  MatchCounts counts{};
  bool readToEnd = false;
  std::optional<MediumSummary> medium{};  // the medium the compare file is, if it is one
  // A medium whose directory could not be read whole.
  bool mediumCutShort() const { return medium && !medium->damage.empty(); }
  bool cutShort() const { return !readToEnd || mediumCutShort(); }
};

// How a run ended, for a caller that has more to say than the screen (a scripted run).
struct RunOutcome {
  int exitStatus = kExitSuccess;
  std::optional<Failure> failure;  // the fatal failure that the screen reported
  int questionAskedAgain = 0;      // the step of a question asked again, or 0
  std::optional<std::string> changedFile;  // a checked file that changed since its check
  Settings settings;               // as the run had them at its end
  int compareFilesBegun = 0;       // compare-file cycles begun (at step 570)
  std::optional<ScreenLost> screenLost;  // standard output could not be written
  std::vector<ListingTally> listings;  // the compare files opened, in order
  std::optional<std::string> tableFailure;  // the line of a failed write of the table
  // The table of the records no name matched, made at the stop of a run that read every
  // compare file whole; or the cause that it could not be made there.
  std::optional<std::string> unseenTable;
  std::optional<std::string> unseenFailure;
};

// Start-up, then the compare files; then the stop notice, the fatal failure report or the
// break notice, every channel closed.
RunOutcome runMerv(Platform& platform, const RunOptions& options);
// The interactive run; gives the exit status.
inline int runMerv(Platform& platform) { return runMerv(platform, RunOptions{}).exitStatus; }

}  // namespace merv
