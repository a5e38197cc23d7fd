/*
 * Delivers the finished table of unseen records to standard output or to a file, or gives one line
 * saying why it could not. The table is already made by then; only its destination and failures
 * are handled here.
 */
#include "run/unseen_output.h"

#include "failure/failure.h"
#include "failure/run_end.h"
#include "run/scripted_answers.h"
#include "run/shown_text.h"

namespace merv {

namespace {

void writeToStandardOutput(FileSystem& files, const std::string& table) {
  std::unique_ptr<OutputFile> out = files.standardOutput();
  WriteResult result = out->append(table);
  // The system's reason is preferred; without a cause, the message for the failure number is used
  // and the reader does not count as gone.
  if (result.failure != 0) {
    throw ScreenLost(result.cause ? result.cause->reason
                                  : std::string(failureMessage(result.failure)),
                     result.cause && result.cause->readerGone);
  }
  out->close();
}

}  // namespace

std::optional<std::string> writeUnseenRecords(FileSystem& files, const std::string& place,
                                              const RunOutcome& outcome) {
  const std::string shown = "merv: " + shownText(place) + ": ";
  // Tested before the missing table, so that an unreadable catalogue is not reported as a run cut
  // short.
  if (outcome.unseenFailure) {
    return shown + "the unseen records are not written: the catalogue cannot be read: " +
           *outcome.unseenFailure;
  }
  if (!outcome.unseenTable) {
    return shown + "the unseen records are not written: the run was cut short";
  }
  try {
    if (place == kStandardStreamName) {
      writeToStandardOutput(files, *outcome.unseenTable);
      return std::nullopt;
    }
    files.replaceFile(place, *outcome.unseenTable);
    return std::nullopt;
  } catch (const Failure& failure) {
    return shown + "cannot write the unseen records: " + failureReason(failure);
  }
}

}  // namespace merv
