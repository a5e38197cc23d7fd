/*
 * Turns what a finished run left behind into lines of text. scriptedEndLine picks at most one
 * closing line, for a changed file, a fatal failure or a repeated question, and summaryLines
 * separately turns the listing tallies into rows and a total. A failure that carries its own cause
 * is described by it; otherwise the file to name is worked out from the step and the error number.
 * Outcome and answers are only read.
 */
#include "run/scripted_outcome.h"

#include "catalogue/catalogue.h"
#include "matcher/compare_file.h"
#include "matcher/listing_matcher.h"
#include "matcher/search_key.h"
#include "bytes/cp437.h"
#include "run/compare_cycle.h"
#include "run/listing_warnings.h"
#include "run/parameter_file.h"
#include "run/shown_text.h"
#include "run/start_up.h"

namespace merv {

namespace {

// The conversion has to come first: shownText takes UTF-8, and would write a code page 437 byte
// that is not valid UTF-8 as \xNN instead of as its letter.
std::string shownName(const std::string& cp437Name) { return shownText(cp437ToUtf8(cp437Name)); }

// The compare file of the cycle the run ended in; its answer counts from 0.
std::string compareFileAnswer(const ScriptedAnswers& answers, int index) {
  // Both ends can be passed: -1 when no compare file was begun, and one past the last when the
  // answers have run out. Each gives an empty text.
  if (index < 0 || static_cast<std::size_t>(index) >= answers.compareFiles.size()) return "";
  return answers.compareFiles[static_cast<std::size_t>(index)];
}

std::string printerTrouble(int number) {
  switch (number) {
    case kOutOfPaper: return "the printer is out of paper";
    case kDeviceFault: return "the printer reports a fault";
    default: return "the printer does not answer";
  }
}

// The file a failure without a cause of the system's own is about, and what went wrong with it.
std::string subjectAndTrouble(const RunOutcome& outcome, const ScriptedAnswers& answers,
                              const Failure& failure) {
  // Cases that return have settled on a file; cases that break leave the report as the file to
  // name, in the two returns after the switch.
  const Settings& settings = outcome.settings;
  const std::string catalogue = shownName(settings.catalogueName);
  const std::string report = shownName(settings.reportName);
  // The count begun starts at 1 and the answers at 0, so with 2 begun the name is
  // answers.compareFiles[1].
  const std::string compareFile =
      shownText(compareFileAnswer(answers, outcome.compareFilesBegun - 1));
  const int number = failure.number();
  // Memory that runs out is no fault of the file the step was working on.
  if (number == kOutOfMemory) return "not enough memory for the run";
  switch (failure.step()) {
    case step::kOpenCatalogue:
    case step::kLayKeyField:
      return catalogue + ": cannot be used with merv.par's record length and key width";
    case step::kCountRecords:
      return catalogue + ": cannot be counted in records of merv.par's record length";
    case step::kFetchRecord: return catalogue + ": a record cannot be read";
    case step::kReportPrompt:
      return std::string(kParameterFileName) + ": the default report name is too long";
    case step::kOpenReport: return report + ": cannot be opened as the report";
    case step::kOpenCompareFile:
    case step::kReadLine: return compareFile + ": cannot be read as a compare file";
    case step::kBuildKey: return "the significant characters cannot make a search key";
    // These steps can fail over the layout or over the printer. The three device numbers break out
    // to the printer wording below; any other number is put down to the line width in merv.par.
    case step::kCutLine:
    case step::kWriteLeader:
    case step::kWriteEntry:
      if (number != kDeviceTimeout && number != kDeviceFault && number != kOutOfPaper) {
        return std::string(kParameterFileName) + ": the line width does not fit the report";
      }
      break;
    // Only an illegal function call is put down to the compare file here. Other numbers go on to
    // the report wording.
    case step::kEndTest:
      if (number == kIllegalFunctionCall) return compareFile + ": has no end";
      break;
    default: break;
  }
  // Reached only by steps that broke out above. A device number at kOpenReport, for instance, has
  // already returned "cannot be opened as the report".
  if (number == kDeviceTimeout || number == kDeviceFault || number == kOutOfPaper) {
    return report + ": " + printerTrouble(number);
  }
  return report + ": cannot be written";
}

// The part in brackets is added with or without a cause, so the error message and the step number
// are there in both forms.
std::string failureLine(const RunOutcome& outcome, const ScriptedAnswers& answers,
                        const Failure& failure) {
  std::string what;
  // The cause names its own subject, so nothing is inferred from the step. Only the subject passes
  // through shownText; action and reason are put in as they stand.
  if (const FailureCause* cause = failure.cause()) {
    what = shownText(cause->subject) + ": " + cause->action + ": " + cause->reason;
  } else {
    what = subjectAndTrouble(outcome, answers, failure);
  }
  return "merv: " + what + " (" + std::string(failureMessage(failure.number())) + " in line " +
         std::to_string(failure.step()) + ")";
}

// The caller has ruled out step 0, which means that no question was repeated. Any step not named
// here falls to the default, the question for a further compare file.
std::string questionLine(const RunOutcome& outcome, const ScriptedAnswers& answers) {
  std::string question;
  std::string answer;
  switch (outcome.questionAskedAgain) {
    case step::kCatalogueReply:
      question = "catalogue";
      answer = answers.catalogue;
      break;
    case step::kReportPrompt:
      question = "report";
      answer = answers.report;
      break;
    case step::kSignificantCharsQuestion:
      question = "significant-characters";
      answer = answers.significantChars;
      break;
    case step::kCompareFileQuestion:
      question = "compare-file";
      // The first compare-file question takes answer 0, whatever the count of files begun.
      answer = compareFileAnswer(answers, 0);
      break;
    default:
      question = "next compare-file";
      // No 1 is taken off here, unlike in subjectAndTrouble: after 1 file begun, the next question
      // takes index 1, the second answer. With no answer left the quotes stay empty.
      answer = compareFileAnswer(answers, outcome.compareFilesBegun);
      break;
  }
  return "merv: the " + question + " question was asked again after the answer '" +
         shownText(answer) + "'; the run ends so that no later answer goes to another question";
}

}  // namespace

namespace {
// Shared by the rows and the total, so that a script finds the same words in both.
std::string countsText(const MatchCounts& counts) {
  return std::to_string(counts.lines) + " lines, " + std::to_string(counts.lookedUp) +
         " looked up, " + std::to_string(counts.found) + " found, " +
         std::to_string(counts.entries) + " entries";
}

// "; medium: FAT12 "DISK017", 3 folders, 41 files; not looked up: 2 long names"
std::string mediumText(const MediumSummary& medium) {
  std::string text = "; medium: " + medium.kind;
  if (!medium.label.empty()) text += " \"" + shownName(medium.label) + "\"";
  text += ", " + std::to_string(medium.folders) + " folders, " + std::to_string(medium.files) +
          " files";
  if (medium.longNames > 0) {
    text += "; not looked up: " + std::to_string(medium.longNames) + " long names";
  }
  return text;
}
}  // namespace

// Rows keep the order of outcome.listings. A listing with a medium gets the medium's text, one
// without gets notLookedUpText, and the total line has no medium part. Without listings the total
// line still appears, with 0 files.
std::vector<std::string> summaryLines(const RunOutcome& outcome) {
  std::vector<std::string> lines;
  MatchCounts total;
  for (const ListingTally& listing : outcome.listings) {
    lines.push_back(shownText(listing.listing) + ": " + countsText(listing.counts) +
                    (listing.medium ? mediumText(*listing.medium)
                                    : notLookedUpText(listing.counts)) +
                    (listing.cutShort() ? " (cut short)" : ""));
    // The last argument is true for a listing without a medium, the same condition that selects
    // notLookedUpText for its row.
    addCounts(total, listing.counts, !listing.medium);
  }
  lines.push_back("total: " + std::to_string(outcome.listings.size()) + " files, " +
                  countsText(total) + notLookedUpText(total));
  return lines;
}

std::string changedFileLine(const std::string& name) {
  return "merv: " + shownText(name) +
         ": not the file that was checked (replaced, moved or made since); the run ends "
         "without using it";
}

std::optional<std::string> scriptedEndLine(const RunOutcome& outcome,
                                           const ScriptedAnswers& answers) {
  // The order decides which line is given when more than one is set: a changed file goes before a
  // failure, and a failure before a repeated question.
  if (outcome.changedFile) return changedFileLine(*outcome.changedFile);
  if (outcome.failure) return failureLine(outcome, answers, *outcome.failure);
  if (outcome.questionAskedAgain != 0) return questionLine(outcome, answers);
  return std::nullopt;
}

}  // namespace merv
