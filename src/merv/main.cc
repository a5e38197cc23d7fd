// merv: checks saved directory listings against a library catalogue.

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "failure/exit_status.h"
#include "failure/run_end.h"
#include "platform/archives/libarchive_lister.h"
#include "platform/process/memory_reserve.h"
#include "platform/files/posix_file_system.h"
#include "platform/machine/posix_platform.h"
#include "platform/process/process_start.h"
#include "platform/process/signals.h"
#include "run/checked_files.h"
#include "run/run.h"
#include "run/scripted_answers.h"
#include "run/scripted_checks.h"
#include "run/scripted_outcome.h"
#include "run/shown_text.h"
#include "run/unseen_output.h"

namespace {

void printError(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// Standard output that was lost ends the process once the machine is gone (the terminal
// restored, every file closed).
int endOfProcess(const merv::RunOutcome& outcome) {
  if (outcome.screenLost) return merv::endAfterLostOutput(*outcome.screenLost);
  return outcome.exitStatus;
}

int runInteractive() {
  merv::RunOutcome outcome;
  {
    merv::PosixPlatform machine;
    outcome = merv::runMerv(machine.platform(), merv::RunOptions{});
  }
  return endOfProcess(outcome);
}

// The table of matches that the checks held, emptied or made once they have all passed.
std::unique_ptr<merv::MatchTable> openTable(merv::FileSystem& files, merv::FileSystem& paths,
                                            const merv::ScriptOptions& options,
                                            merv::CheckedFileSet& checked) {
  const std::string& path = options.matchesFile;
  if (path.empty()) return nullptr;
  auto table = path == merv::kStandardStreamName
                   ? std::make_unique<merv::MatchTable>(files.standardOutput(), "standard output",
                                                        merv::MatchTable::Place::StandardOutput)
                   : std::make_unique<merv::MatchTable>(
                         merv::takeCheckedTable(paths, path, checked), path);
  table->keepOnly(options.only);
  return table;
}

// Gives the exit status that a summary that could not be written whole leaves, or 0.
int printSummary(const merv::RunOutcome& outcome, const merv::ScriptOptions& options) {
  const bool onStandardOutput = !options.reportToStandardOutput &&
                                options.matchesFile != merv::kStandardStreamName &&
                                options.unseenFile != merv::kStandardStreamName;
  std::string text;
  for (const std::string& line : merv::summaryLines(outcome)) text += line + "\n";
  if (!onStandardOutput) {
    std::fputs(text.c_str(), stderr);
    return 0;
  }
  return merv::writeStandardOutput(text, "merv");
}

// The records no name matched, or the line that says why they are not written; either ends
// the run as failed that had not failed.
void writeUnseen(merv::FileSystem& paths, const merv::ScriptOptions& options,
                 merv::RunOutcome& outcome) {
  try {
    if (auto line = merv::writeUnseenRecords(paths, options.unseenFile, outcome)) {
      printError(*line);
      if (outcome.exitStatus == merv::kExitSuccess) outcome.exitStatus = merv::kExitFailure;
    }
  } catch (const merv::ScreenLost& lost) {
    outcome.screenLost = lost;
    if (outcome.exitStatus == merv::kExitSuccess) outcome.exitStatus = merv::kExitFailure;
  }
}

// Every answer is checked before anything is emptied or created; then the dialogue runs on
// them, with the files that were checked.
int runScripted(const merv::ScriptedAnswers& answers, merv::ScriptOptions options) {
  merv::signals::endWorkOnInterrupt();
  merv::PosixFileSystem files;
  merv::PosixFileSystem paths({}, merv::PosixFileSystem::Names::AsGiven);
  merv::ArchiveLibrary archives;  // loaded at the first archive, by the checks or the run
  merv::ScriptCheck check;
  try {
    check = merv::checkScriptedRun(files, paths, answers, options, &archives);
  } catch (const merv::TerminationRequested&) {
    return merv::kExitBreak;  // as at the break, before anything was opened
  }
  for (const std::string& line : check.problems) printError(line);
  if (!check.problems.empty()) return merv::kExitUsage;
  // Results without a report: nothing of the dialogue is shown either.
  options.withoutReport = check.withoutReport;
  if (options.withoutReport) options.quiet = true;
  std::unique_ptr<merv::MatchTable> table;
  try {
    table = openTable(files, paths, options, check.files);
  } catch (const merv::TerminationRequested&) {
    return merv::kExitBreak;  // a FIFO as the table whose reader never came
  } catch (const merv::CheckedFileChanged& change) {
    printError(merv::changedFileLine(change.name()));
    return merv::kExitUsage;
  } catch (const merv::Failure& failure) {
    const merv::FailureCause* cause = failure.cause();
    printError("merv: " + merv::shownText(options.matchesFile) +
               ": cannot create the table of matches: " +
               (cause != nullptr ? cause->reason
                                 : std::string(merv::failureMessage(failure.number()))));
    return merv::kExitUsage;
  }
  for (const std::string& line : check.warnings) printError(line);

  std::optional<merv::UnseenRecords> unseen;
  if (!options.unseenFile.empty()) unseen.emplace();
  merv::RunOutcome outcome;
  {
    merv::PosixPlatform machine(merv::PlatformOptions{merv::pipedInput(answers), options.quiet});
    merv::Platform& real = machine.platform();
    merv::CheckedFiles checked(real.files, std::move(check.files));
    merv::Platform platform{checked,       real.display, real.keyboard,
                            real.printers, real.clock,   &archives,
                            real.threads};
    merv::RunOptions run{.answersGivenInAdvance = true,
                         .script = options,
                         .listings = answers.compareFiles,
                         .matches = table.get(),
                         .unseen = unseen ? &*unseen : nullptr,
                         .warn = printError};
    outcome = merv::runMerv(platform, run);
  }
  if (auto line = merv::scriptedEndLine(outcome, answers)) printError(*line);
  if (outcome.tableFailure) printError(*outcome.tableFailure);
  if (unseen && !outcome.screenLost) writeUnseen(paths, options, outcome);
  // A closed pipe ends merv without a word, as it ends any writer to a pipe.
  const bool pipeClosed = outcome.screenLost && outcome.screenLost->closedPipe();
  if (options.summary && !pipeClosed && !outcome.screenLost) {
    if (int failed = printSummary(outcome, options); failed != 0) return failed;
  }
  return endOfProcess(outcome);
}

// What the command line asks for, done; gives the exit status.
int runInvocation(int argc, char** argv) {
  try {
    merv::Invocation invocation =
        merv::parseInvocation(std::vector<std::string>(argv + 1, argv + argc));
    switch (invocation.kind) {
      case merv::Invocation::Kind::Help:
        return merv::writeStandardOutput(merv::usageText(), "merv");
      case merv::Invocation::Kind::Version:
        return merv::writeStandardOutput(std::string("merv ") + MERV_VERSION + "\n", "merv");
      case merv::Invocation::Kind::UsageError:
        printError("merv: " + invocation.error + " (try 'merv --help')");
        return merv::kExitUsage;
      case merv::Invocation::Kind::Scripted:
        return runScripted(invocation.answers, invocation.options);
      case merv::Invocation::Kind::Interactive:
        break;
    }
    return runInteractive();
  } catch (const std::bad_alloc&) {
    merv::memory::reportOutOfMemory();
    return merv::kExitFailure;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "merv: %s\n", error.what());
    return merv::kExitFailure;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!merv::startProcess()) return merv::kExitFailure;
  return merv::finishProcess(runInvocation(argc, argv));
}
