#include "run/compare_cycle.h"

#include <algorithm>

#include "bytes/cp437.h"
#include "matcher/line_workers.h"
#include "matcher/listing_matcher.h"
#include "run/listing_warnings.h"
#include "run/shown_text.h"
#include "run/start_up.h"
#include "failure/failure.h"
#include "failure/run_end.h"

namespace merv {

namespace {

constexpr std::size_t kWidestDefaultReportName = 26;
constexpr int kWideReportWidth = 120;
constexpr std::string_view kWideReportName = "lpt1:";
constexpr std::string_view kCompareFilePrompt =
    "                        Name of file to compare against -";
constexpr std::string_view kSignificantCharsPrompt =
    " Number of significant characters in filename [8 or 12] -";
constexpr std::string_view kNextCompareFilePrompt =
    "Current file finished - enter new FILENAME or 0\xC4\xD9 to STOP - ";

void setUpReport(RunContext& run) {
  Settings& settings = run.settings;
  OutputChannel& screen = run.console.screenChannel();
  run.steps.enter(step::kReportPrompt);
  // A default name of 26 characters passes; one of 27 fails before the prompt is written.
  if (settings.defaultReportName.size() > kWidestDefaultReportName) {
    raiseFailure(kIllegalFunctionCall);
  }
  screen.writeText(alignedPrompt("Output list device or file [", settings.defaultReportName,
                                 kWidestDefaultReportName));
  std::string reply = run.console.askText("");
  run.steps.enter(step::kReportReply);
  settings.reportName = reply.empty() ? settings.defaultReportName : reply;
  run.steps.enter(step::kOpenReport);
  OutputChannel& report = run.channels.openReport(settings.reportName);
  run.steps.enter(step::kReportWidth);
  // The comparison is exact: lpt1: gets width 120, another spelling keeps the channel's own width.
  if (settings.reportName == kWideReportName) report.setWidth(kWideReportWidth);
}

void writeHeading(RunContext& run, const std::string& compareFileName) {
  const Settings& settings = run.settings;
  OutputChannel& report = run.channels.report();
  run.steps.enter(step::kHeadingTitle);
  report.writeText("MERV - TRAVEN Library filename compare program -   ");
  report.writeTextLine(dateText(run.platform.clock));
  report.writeTextLine("");
  run.steps.enter(step::kHeadingCatalogue);
  report.writeText("Sorted random filename: ");
  report.writeTextLine(settings.catalogueName);
  run.steps.enter(step::kHeadingCompareFile);
  report.writeText("      Compare filename: ");
  report.writeTextLine(compareFileName);
  run.steps.enter(step::kHeadingReport);
  report.writeText("       Output filename: ");
  report.writeTextLine(settings.reportName);
  run.steps.enter(step::kHeadingSignificantChars);
  report.writeText(" # of significant char: ");
  report.writeWholeNumberLine(settings.significantChars);
  run.steps.enter(step::kHeadingEnd);
  report.writeTextLine(" ");
}

// The compare file as the command line gave it, or as it was typed.
std::string listingName(const RunContext& run, const std::string& compareFileName) {
  // compareFilesBegun already counts this file, so the first is entry 0. With two names on the
  // command line, the third file gives index 2, which is out of range, and the typed name is used.
  const auto index = static_cast<std::size_t>(run.compareFilesBegun - 1);
  if (index < run.options.listings.size()) return run.options.listings[index];
  return cp437ToUtf8(compareFileName);
}

// How a scripted run's options have the lines read before they are classified.
LineReading lineReading(const RunContext& run) {
  const ScriptOptions& script = run.options.script;
  return LineReading{script.anyLineEnd(), static_cast<std::size_t>(std::max(script.dedent, 0)),
                     script.paths};
}

// The counts and the table follow the compare file just opened.
void beginListing(RunContext& run, ListingMatcher& matcher, const std::string& compareFileName) {
  run.listings.push_back(ListingTally{listingName(run, compareFileName)});
  run.listings.back().medium = run.channels.compareMedium();
  MatchTable* table = run.options.matches;
  if (table != nullptr) table->beginListing(run.listings.back().listing);
  matcher.beginFile(run.listings.back().counts, run.listeners.asOne());
}

// A pipe or FIFO is not looked at before the run: once read, one that held LF line ends and
// no CR gets the warning a file on disk gets before the run.
void warnOfLineFeeds(RunContext& run, const CompareFile& compareFile) {
  if (run.options.script.anyLineEnd() || !run.options.warn || !compareFile.readAsItComes() ||
      !compareFile.lineFeedsWithoutCarriageReturn()) {
    return;
  }
  run.options.warn("merv: " + shownText(run.listings.back().listing) +
                   ": LF line ends, no CR; its lines ran together (give --lf, or convert "
                   "with unix2dos)");
}

// Names that were missed, or a file that looks like a tool's output of which nothing was
// found: said at the end of the file, the option or the way that reads it named. The summary
// counts the missed names in place of the first warning. A medium's listing is merv's own.
void warnOfMissedNames(RunContext& run) {
  const ListingTally& listing = run.listings.back();
  if (!run.options.warn || listing.medium) return;
  const std::string file = "merv: " + shownText(listing.listing) + ": ";
  if (!run.options.script.summary) {
    if (auto warning = missedNamesWarning(listing.counts, run.options.script)) {
      run.options.warn(file + *warning);
    }
  }
  if (auto warning = lookAlikeWarning(listing.counts)) run.options.warn(file + *warning);
}

// The line workers for the compare file just opened, where they may take its lines once the
// catalogue is counted; a medium's listing, which merv makes itself, keeps to the serial path.
std::unique_ptr<LineWorkers> lineWorkersFor(RunContext& run, const ListingMatcher& matcher,
                                            const CompareFile& compareFile) {
  if (run.listings.back().medium) return nullptr;
  return LineWorkers::start(run.platform.threads, run.options.lineWork,
                            run.channels.catalogue(), matcher, compareFile);
}

// One compare file: opened, the record count and the heading written, its lines handled to
// its end, and closed, up to the question for the next one (steps 570 to 700).
std::string compareOneFile(RunContext& run, ListingMatcher& matcher,
                           const std::string& compareFileName) {
  run.steps.enter(step::kOpenCompareFile);
  ++run.compareFilesBegun;
  CompareFile& compareFile = run.channels.openCompareFile(compareFileName);
  beginListing(run, matcher, compareFileName);
  run.steps.enter(step::kRecordCount);
  run.channels.flushReport();
  std::unique_ptr<LineWorkers> workers = lineWorkersFor(run, matcher, compareFile);
  Catalogue& catalogue = run.channels.catalogue();
  showRecordCount(run.console.screenChannel(),
                  catalogue.countRecords(workers ? workers->indexBuild() : nullptr,
                                         workers.get()));
  if (!matcher.takesFormattedBatches()) workers.reset();
  writeHeading(run, compareFileName);
  Keyboard& keyboard = run.console.keyboard();
  matcher.expectLinesOf(compareFile);
  if (workers) {
    workers->matchAll(compareFile, matcher, run.steps,
                      [&keyboard] { return keyboard.terminationRequested(); });
  } else {
    for (;;) {
      run.steps.enter(step::kEndTest);
      if (keyboard.terminationRequested()) throw BreakRequested();
      if (compareFile.atEnd()) break;
      matcher.processLine(compareFile);
    }
  }
  warnOfLineFeeds(run, compareFile);
  warnOfMissedNames(run);
  run.channels.report().writePageEnd();
  run.channels.flushReport();
  if (run.options.matches != nullptr) run.options.matches->flush();
  run.listings.back().readToEnd = true;
  run.console.screenChannel().writeTextLine("");
  return run.console.askText(kNextCompareFilePrompt);
}

}  // namespace

void runCompareFiles(RunContext& run) {
  Settings& settings = run.settings;
  setUpReport(run);
  run.steps.enter(step::kCompareFileQuestion);
  std::string compareFileName = run.console.askText(kCompareFilePrompt);
  run.steps.enter(step::kSignificantCharsQuestion);
  settings.significantChars = run.console.askWholeNumber(kSignificantCharsPrompt);
  run.steps.enter(step::kOpeningText);
  run.channels.report().writeTextLine(settings.openingText);

  run.listeners.add(run.options.matches);
  run.listeners.add(run.options.unseen);
  ListingMatcher matcher(run.channels.catalogue(), run.channels.report(), run.steps,
                         LineRules{settings.lineWidth, settings.significantChars,
                                   run.options.script.ignoreCase, run.options.script.only,
                                   run.options.answersGivenInAdvance, lineReading(run)});
  for (;;) {
    run.steps.enter(step::kStopTest);
    if (compareFileName.empty()) {
      run.channels.report().writeTextLine(settings.closingText);
      stopRun(step::kStopTest);
    }
    compareFileName = compareOneFile(run, matcher, compareFileName);
  }
}

}  // namespace merv
