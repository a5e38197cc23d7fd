// Scripted runs in-process: the command line taken into answers, a question asked again
// ending the run instead of shifting the answers, the checks on a file system in memory, and
// the line a failure gives on standard error.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "run/checked_files.h"
#include "run/scripted_answers.h"
#include "run/scripted_checks.h"
#include "run/scripted_outcome.h"
#include "support/fake_machine.h"
#include "support/option_forms.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::FakeMachine;

TEST(ScriptedAnswers, TheCommandLineGivesTheAnswersInTheDialoguesOrder) {
  // The options stand between the compare files on purpose: parsing must sort them out and still
  // keep A.DIR, B.DIR and C.DIR in the order given. The quote marks around LIB.DAT belong to the
  // argument and must reach the answer unchanged.
  Invocation invocation =
      parseInvocation({"A.DIR", "-o", "OUT.TXT", "-n12", "B.DIR", "-c", "\"LIB.DAT\"", "C.DIR"});
  ASSERT_EQ(invocation.kind, Invocation::Kind::Scripted);
  // The count 12 follows the first compare file because the dialogue asks for it once, between the
  // first and the second name. The empty line at the end is the reply that stops the questions
  // about further files; without it the input would run out at that question.
  EXPECT_EQ(pipedInput(invocation.answers),
            "\"LIB.DAT\"\nOUT.TXT\nA.DIR\n12\nB.DIR\nC.DIR\n\n");
  EXPECT_FALSE(invocation.options.quiet);
  // Left out, the catalogue and the report are the empty reply: merv.par's defaults.
  EXPECT_EQ(pipedInput(parseInvocation({"-q", "--significant=8", "A.DIR"}).answers),
            "\n\nA.DIR\n8\n\n");
}

TEST(ScriptedAnswers, WhatTheCommandLineAsksFor) {
  struct Case {
    std::vector<std::string> arguments;
    Invocation::Kind kind;
    // Compared for each case, so it must be empty whenever the kind is not UsageError.
    std::string error;
  };
  using Kind = Invocation::Kind;
  // Several rows break more than one rule and so fix which message wins. With neither -n nor a
  // compare file, the missing -n is named; with -n 8 alone, the missing compare file is. Help and
  // version win over both. After "--" the word "-n" is a compare file, so the count is still
  // missing. A control byte in a refused value is shown as the four characters \x1b, so that it
  // cannot act on the terminal.
  const Case cases[] = {
      {{}, Kind::Interactive, ""},
      {{"--help"}, Kind::Help, ""},
      {{"-h", "-n", "12"}, Kind::Help, ""},
      {{"--version"}, Kind::Version, ""},
      {{"-n", "12", "A.DIR"}, Kind::Scripted, ""},
      {{"--", "-n"}, Kind::UsageError, "-n 8 or -n 12 is needed: the significant characters"},
      {{"-n", "12.0", "A.DIR"}, Kind::UsageError, "-n takes 8 or 12, not '12.0'"},
      {{"-n", "1\x1b[2J", "A.DIR"}, Kind::UsageError, "-n takes 8 or 12, not '1\\x1b[2J'"},
      {{"-n", "8"}, Kind::UsageError, "at least one COMPARE-FILE is needed"},
      {{"-c"}, Kind::UsageError, "option '-c' needs a value"},
      {{"-i", "--lf", "--summary"}, Kind::UsageError,
       "-n 8 or -n 12 is needed: the significant characters"},
      {{"--matches", "T.TSV", "-n", "12"}, Kind::UsageError,
       "at least one COMPARE-FILE is needed"},
      {{"-o", "-", "--matches", "-", "-n", "12", "A.DIR"}, Kind::UsageError,
       "-o - and --matches - would both write to standard output"},
      {{"-n", "12", "-", "A.DIR", "-"}, Kind::UsageError,
       "'-' (standard input) can be a compare file only once"},
      {{"-c", "-", "-n", "12", "A.DIR"}, Kind::UsageError,
       "-c - is not taken: the catalogue is read by record, so it must be a file"},
      {{"--matches=", "-n", "12", "A.DIR"}, Kind::UsageError,
       "--matches needs a FILE (or - for standard output)"},
      {{"--unseen=-", "--matches=-", "-n", "12", "A.DIR"}, Kind::UsageError,
       "--unseen - and --matches - would both write to standard output"},
      {{"--unseen=-", "-o-", "-n", "12", "A.DIR"}, Kind::UsageError,
       "--unseen - and -o - would both write to standard output"},
      {{"--unseen=", "-n", "12", "A.DIR"}, Kind::UsageError,
       "--unseen needs a FILE (or - for standard output)"},
      {{"--only=all", "-n", "12", "A.DIR"}, Kind::UsageError,
       "--only takes found or missing, not 'all'"},
      {{"--lf", "--version"}, Kind::Version, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    Invocation invocation = parseInvocation(c.arguments);
    EXPECT_EQ(invocation.kind, c.kind);
    EXPECT_EQ(invocation.error, c.error);
  }
}

// Each option sets the field its row names and no other: several have no short name, and
// none of them may be taken for another (for --version, say).
TEST(ScriptedAnswers, EachOptionOfTheTableSetsItsOwnFieldAndNoOther) {
  // The shortest command line that parses as a scripted run. The option under test is added to it,
  // so the two invocations can differ only by what that option sets.
  const std::vector<std::string> needed = {"-n", "12", "A.DIR"};
  for (const ScriptOption& row : scriptOptionTable()) {
    // A row without a field has nothing to compare.
    if (std::holds_alternative<std::monostate>(row.field)) continue;
    const OptionDefinition& option = row.option;
    for (const std::string& form : testing::formsOf(option)) {
      SCOPED_TRACE(form);
      // The lines kept take a word, every other value "8".
      const bool keptLines = std::holds_alternative<KeptLines ScriptOptions::*>(row.field);
      // The value follows as an argument of its own, after the form. "8" can be read both as text
      // and as a number, and it differs from the 12 already given, so a field that holds 12 has to
      // change for the test to pass.
      std::vector<std::string> arguments = needed;
      arguments.push_back(form);
      if (option.takesValue()) arguments.push_back(keptLines ? "missing" : "8");
      Invocation expected = parseInvocation(needed);
      // The type of the member pointer chooses the branch, which sets the one field in the
      // expected result. A type without a branch leaves the expected result as it was, so a new
      // kind of field needs a branch here before its option can pass.
      std::visit(
          [&expected](auto field) {
            using Field = decltype(field);
            if constexpr (std::is_same_v<Field, bool ScriptOptions::*>) {
              expected.options.*field = true;
            } else if constexpr (std::is_same_v<Field, std::string ScriptOptions::*>) {
              expected.options.*field = "8";
            } else if constexpr (std::is_same_v<Field, std::string ScriptedAnswers::*>) {
              expected.answers.*field = "8";
            } else if constexpr (std::is_same_v<Field, KeptLines ScriptOptions::*>) {
              expected.options.*field = KeptLines::Missing;
            } else if constexpr (std::is_same_v<Field, int ScriptOptions::*>) {
              expected.options.*field = 8;
            }
          },
          row.field);
      Invocation invocation = parseInvocation(arguments);
      ASSERT_EQ(invocation.kind, Invocation::Kind::Scripted) << invocation.error;
      // Whole structures are compared, not just the field of the row, so an option that also
      // changes another field fails here.
      EXPECT_TRUE(invocation.answers == expected.answers);
      EXPECT_TRUE(invocation.options == expected.options);
    }
  }
}

// What the standard streams imply beyond the fields the options set.
TEST(ScriptedAnswers, TheStandardStreamsSetWhatTheyImply) {
  // Either table or the report sent to standard output turns quiet on, though -q was not given. A
  // compare file read from standard input does not. "./-" names an ordinary file called "-", so it
  // implies nothing. The designated initializers must keep the order in which ScriptOptions
  // declares its fields.
  const struct {
    std::vector<std::string> arguments;
    ScriptOptions expected;
  } cases[] = {
      {{}, {}},
      {{"--matches=-"}, {.quiet = true, .matchesFile = "-"}},
      {{"-o", "-"}, {.quiet = true, .reportToStandardOutput = true}},
      {{"--unseen", "-"}, {.quiet = true, .unseenFile = "-"}},
      {{"-"}, {.compareFromStandardInput = true}},
      {{"./-"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = c.arguments;
    // Added behind the case's own arguments, so in the case "-" the run has two compare files, "-"
    // and then A.DIR.
    arguments.insert(arguments.end(), {"-n", "12", "A.DIR"});
    Invocation invocation = parseInvocation(arguments);
    ASSERT_EQ(invocation.kind, Invocation::Kind::Scripted) << invocation.error;
    EXPECT_TRUE(invocation.options == c.expected);
  }
}

// Answers given in advance: a question asked again ends the run at once, with every channel
// closed, instead of giving the next answer to it.
struct AskedAgainCase {
  const char* name;
  // The replies in the order of the questions, one to a line; an empty line takes the default from
  // merv.par.
  std::string answers;
  // The number the outcome gives for the repeated question: 380 for the catalogue, 440 for the
  // report, 520 for the count, 700 for the next compare file.
  int question;
  std::string screenEnd;
};

TEST(ScriptedRun, AQuestionAskedAgainEndsTheRunAndNoAnswerShifts) {
  // Each refused reply is followed by others that could be taken in its place. In the third case,
  // without the early end, ONE.LST would answer the repeated report question and the run would
  // write its report over the compare file. 40000 is a number but too large, so Overflow is shown
  // before the redo line; "12 or 8" gives the redo line alone.
  const AskedAgainCase cases[] = {
      {"a refused catalogue answer", "A,B\nREP.TXT\nONE.LST\n12\n\n", 380,
       "A,B\n?Redo from start\n\n"},
      {"a catalogue that cannot be opened", "SCRN:\nREP.TXT\nONE.LST\n12\n\n", 380,
       "SCRN:\nno MERV.PAR file found\n\n\n"},
      {"a refused report answer", "\nA,B\nONE.LST\n12\n\n", 440, "A,B\n?Redo from start\n\n"},
      {"a refused number", "\n\nONE.LST\n12 or 8\nTWO.LST\n\n", 520,
       "12 or 8\n?Redo from start\n\n"},
      {"an overflowing number", "\n\nONE.LST\n40000\n\n", 520,
       "40000\nOverflow\n?Redo from start\n\n"},
      {"a refused next compare file", "\n\nONE.LST\n12\nA,B\nTWO.LST\n\n", 700,
       "A,B\n?Redo from start\n\n"},
  };
  for (const AskedAgainCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine(c.answers);
    machine.files.setFile("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT", "opening"}));
    machine.files.setFile("LIB.DAT", "ALPHA    DAT  first entry       \r\n");
    machine.files.setFile("ONE.LST", "ALPHA.DAT\r\n");
    Platform platform = machine.platform();
    RunOutcome outcome = runMerv(platform, RunOptions{.answersGivenInAdvance = true});
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_EQ(outcome.questionAskedAgain, c.question);
    EXPECT_TRUE(machine.screen().ends_with(c.screenEnd)) << machine.screen();
    // By question 520 the report has been opened, so ending there must still close it with its 1Ah
    // end mark. At 380 and 440 the report is not open yet, and there is no mark to look for.
    if (c.question >= 520) {
      EXPECT_TRUE(machine.file("REP.TXT").find('\x1A') != std::string::npos) << "no end mark";
    }
    // The test never puts TWO.LST on the disk, so it could be there only if the run had made a
    // file from that later answer.
    EXPECT_FALSE(machine.files.exists("TWO.LST"));
  }
}

// Typed answers are asked again, as ever.
TEST(ScriptedRun, TheDialogueAsksAgainWhenTheAnswersAreTyped) {
  FakeMachine machine("\nA,B\nREP.TXT\n\n12\n");
  machine.files.setFile("merv.par", testing::parameterFile({"LIB.DAT"}));
  machine.files.setFile("LIB.DAT", "");
  EXPECT_EQ(machine.run(), 0);
  // The reply after the refused one goes to the same question: REP.TXT stands behind the second
  // prompt and becomes the report's name.
  EXPECT_NE(machine.screen().find("A,B\n?Redo from start\n? REP.TXT\n"), std::string::npos);
}

// The outcome is filled in by hand, without a run, and one object serves for each part of the
// test. What one part sets has to be cleared before the next.
TEST(ScriptedRun, EndLinesSayWhatTheScreenDoesNot) {
  ScriptedAnswers answers;
  answers.catalogue = "LIB.DAT";
  answers.report = "OUT.TXT";
  answers.significantChars = "12";
  answers.compareFiles = {"ONE.LST", "A,B"};
  RunOutcome outcome;
  outcome.settings.catalogueName = "LIB.DAT";
  outcome.settings.reportName = "OUT.TXT";
  // With one file begun, the answer to the question at 700 is the second name, "A,B", while a
  // failure in reading at 710 belongs to the first, ONE.LST. Another count would make the lines
  // below name another file.
  outcome.compareFilesBegun = 1;

  outcome.exitStatus = 2;
  outcome.questionAskedAgain = 700;
  EXPECT_EQ(scriptedEndLine(outcome, answers),
            "merv: the next compare-file question was asked again after the answer 'A,B'; the "
            "run ends so that no later answer goes to another question");

  outcome.questionAskedAgain = 0;
  outcome.exitStatus = 1;
  // The failure and its line together decide which file is named: 1190 and 1070 the report, 1300
  // the catalogue, 710 the compare file begun last. A cause that comes with the failure gives its
  // own words, here "File too large", and the general text for the error stays in the brackets.
  const std::pair<Failure, std::string> failures[] = {
      {Failure(kOutOfPaper, 1190), "merv: OUT.TXT: the printer is out of paper (Out of Paper in line 1190)"},
      {Failure(kOverflow, 1300),
       "merv: LIB.DAT: cannot be counted in records of merv.par's record length (Overflow in "
       "line 1300)"},
      {Failure(kDiskMediaError, 710),
       "merv: ONE.LST: cannot be read as a compare file (Disk Media Error in line 710)"},
      {Failure(kDiskFull, 1070, shareCause({"OUT.TXT", "cannot write", "File too large"})),
       "merv: OUT.TXT: cannot write: File too large (Disk full in line 1070)"},
      // Memory that runs out is no fault of the report's.
      {Failure(kOutOfMemory, 580), "merv: not enough memory for the run (Out of memory in line 580)"},
      {Failure(kOutOfMemory, 1000),
       "merv: not enough memory for the run (Out of memory in line 1000)"},
  };
  for (const auto& [failure, line] : failures) {
    outcome.failure = failure;
    EXPECT_EQ(scriptedEndLine(outcome, answers), line);
  }

  outcome.failure.reset();
  outcome.exitStatus = 0;
  // A run that ended with status 0 and without a failure has no line at all, which is not the same
  // as an empty one.
  EXPECT_EQ(scriptedEndLine(outcome, answers), std::nullopt);
}

// The files a scripted run checked are the files it uses: whatever happens to their names
// between the checks and their use, the run either uses the file it checked or ends, exit 2,
// naming the file, without emptying or reading what took its place.
struct ChangeCase {
  const char* name;
  // Called after the checks have passed and before the run starts.
  std::function<void(MemoryFileSystem&)> change;
  int exitStatus;
  // The name the run must give as changed, or nothing where it is expected to finish with the file
  // it checked.
  std::optional<std::string> changedFile;
  std::function<void(const FakeMachine&)> expect;
};

TEST(ScriptedRun, TheRunUsesTheFilesItCheckedWhateverTheirNamesNameSince) {
  const std::string wanted = "ALPHA.DAT\r\n";
  // The cases fall into two groups. A report or compare file whose name no longer leads to the
  // checked file ends the run with status 2. The catalogue and merv.par may be moved or replaced,
  // and the run still finishes with what the checks found.
  const ChangeCase cases[] = {
      {"the report replaced by a link to a compare file",
       [](MemoryFileSystem& files) {
         files.removeFile("R.TXT");
         // R.TXT now leads to the compare file, so opening it as the report would empty
         // WANTED.LST. The case therefore looks at the text of WANTED.LST afterwards.
         files.linkFile("WANTED.LST", "R.TXT");
       },
       2, "R.TXT",
       [&](const FakeMachine& m) { EXPECT_EQ(m.file("WANTED.LST"), wanted); }},
      {"the report removed", [](MemoryFileSystem& files) { files.removeFile("R.TXT"); }, 2,
       "R.TXT", [](const FakeMachine& m) { EXPECT_FALSE(m.files.exists("R.TXT")); }},
      {"a compare file replaced",
       [](MemoryFileSystem& files) {
         files.removeFile("WANTED.LST");
         files.setFile("WANTED.LST", "OTHER.DAT\r\n");
       },
       2, "WANTED.LST",
       [](const FakeMachine& m) {
         // The compare file is opened after the report, so the report has already been begun when
         // the change is noticed and must still be closed with its end mark.
         EXPECT_NE(m.file("R.TXT").find('\x1A'), std::string::npos) << "no end mark";
       }},
      {"the catalogue moved away", [](MemoryFileSystem& files) { files.removeFile("LIB.DAT"); },
       0, std::nullopt,
       [](const FakeMachine& m) {
         // LIB.DAT is gone from the disk by now, so an entry in the report can only have come
         // through what the checks handed on.
         EXPECT_NE(m.file("R.TXT").find("first entry"), std::string::npos);
         EXPECT_FALSE(m.files.exists("LIB.DAT"));
       }},
      {"merv.par replaced",
       [](MemoryFileSystem& files) {
         files.removeFile("merv.par");
         // Different settings from those checked. If the run read this file instead, the line
         // looked for below would show it.
         files.setFile("merv.par", "10,8,80\r\n");
       },
       0, std::nullopt,
       [](const FakeMachine& m) {
         EXPECT_NE(m.file("R.TXT").find("ALPHA    DAT  first entry"), std::string::npos);
       }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAnswers answers;
    answers.catalogue = "LIB.DAT";
    answers.report = "R.TXT";
    answers.significantChars = "12";
    answers.compareFiles = {"WANTED.LST"};
    // Input and checks are made from the same answers, so the names checked are the names the run
    // will be given.
    FakeMachine m(pipedInput(answers));
    m.files.setFile("merv.par", testing::parameterFile());
    m.files.setFile("LIB.DAT", "ALPHA    DAT  first entry       \r\n");
    m.files.setFile("WANTED.LST", wanted);
    // The report is there before the checks, so the run expects to find this very file again. The
    // test of a report that appeared since leaves it out.
    m.files.setFile("R.TXT", "an old report\r\n");
    ScriptCheck check = checkScriptedRun(m.files, answers, ScriptOptions{});
    // The text after << is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(check.problems.empty()) << check.problems.front();
    c.change(m.files);
    // The order matters: check, change, then wrap. The checked files are moved out of the result,
    // which must not be used for them afterwards, and the wrapper takes the place of the plain
    // file system in the platform, so that the run opens its files through it.
    CheckedFiles checked(m.files, std::move(check.files));
    Platform platform{checked, m.display, m.keyboard, {&m.printer1, &m.printer2, &m.printer3},
                      m.clock};
    RunOutcome outcome = runMerv(platform, RunOptions{.answersGivenInAdvance = true});
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    EXPECT_EQ(outcome.changedFile, c.changedFile);
    c.expect(m);
  }
}

// A medium that cannot be read whole when the run comes to it (here a folder grown too deep
// since the checks) is listed as far as it reads, with the line that says where it stopped;
// the run goes on with the next compare file and stops with exit status 1.
TEST(ScriptedRun, AMediumDamagedSinceTheChecksIsListedAsFarAsItReads) {
  ScriptedAnswers answers;
  answers.catalogue = "LIB.DAT";
  answers.report = "R.TXT";
  answers.significantChars = "12";
  answers.compareFiles = {"TOP", "WANTED.LST"};
  FakeMachine m(pipedInput(answers));
  // There is no merv.par in this test. The answers name both the catalogue and the report, and the
  // checks find no problem.
  m.files.setFile("LIB.DAT", "ALPHA    DAT  first entry       \r\n");
  m.files.setFile("WANTED.LST", "ALPHA.DAT\r\n");
  m.files.makeDirectory("TOP");
  m.files.setFile("TOP/ALPHA.DAT", "x");
  ScriptCheck check = checkScriptedRun(m.files, answers, ScriptOptions{});
  ASSERT_TRUE(check.problems.empty()) << check.problems.front();
  std::string deep = "TOP";
  // The path grows with each pass, so every folder lies inside the one before: TOP/D, TOP/D/D and
  // so on, 70 deep. That is 6 more than the 64 the reading allows, and it is built only after the
  // checks have seen TOP with its one file.
  for (int level = 0; level < 70; ++level) m.files.makeDirectory(deep += "/D");
  CheckedFiles checked(m.files, std::move(check.files));
  Platform platform{checked, m.display, m.keyboard, {&m.printer1, &m.printer2, &m.printer3},
                    m.clock};
  RunOutcome outcome = runMerv(platform, RunOptions{.answersGivenInAdvance = true});
  EXPECT_EQ(outcome.exitStatus, 1);
  // The status is 1 although no failure is set: a failure would have ended the run, and this one
  // has to go on to WANTED.LST.
  EXPECT_FALSE(outcome.failure);
  const std::string report = m.file("R.TXT");
  // TOP/ALPHA.DAT holds the single byte "x", hence the size 1. The line shows that what was read
  // before the damage is still listed.
  EXPECT_NE(report.find("ALPHA    DAT          1  "), std::string::npos);
  EXPECT_NE(report.find(" lies deeper than 64 folders\r\n\f"), std::string::npos);
  EXPECT_NE(report.find("\r\n *** the rest of TOP could not be read: folder \\D\\D"),
            std::string::npos);
  EXPECT_NE(report.find("Compare filename: WANTED.LST"), std::string::npos);
  const std::vector<std::string> summary = summaryLines(outcome);
  // One line for TOP, one for WANTED.LST and the total. This must stop the test when it fails,
  // since the lines below index the list.
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_TRUE(summary[0].starts_with("TOP: ")) << summary[0];
  EXPECT_TRUE(summary[0].ends_with("; medium: folder, 64 folders, 1 files (cut short)"))
      << summary[0];
  // The mark belongs to the damaged medium alone and must not carry over to the file read whole
  // after it.
  EXPECT_FALSE(summary[1].ends_with("(cut short)"));
}

// A report that was not there at the check is made new at 460; a file of that name that
// appeared since is not the one checked, and is left as it is.
TEST(ScriptedRun, AReportThatAppearedSinceTheCheckIsLeftAsItIs) {
  ScriptedAnswers answers;
  answers.catalogue = "LIB.DAT";
  answers.report = "R.TXT";
  answers.significantChars = "12";
  answers.compareFiles = {"WANTED.LST"};
  FakeMachine m(pipedInput(answers));
  m.files.setFile("LIB.DAT", "ALPHA    DAT  first entry       \r\n");
  m.files.setFile("WANTED.LST", "ALPHA.DAT\r\n");
  ScriptCheck check = checkScriptedRun(m.files, answers, ScriptOptions{});
  ASSERT_TRUE(check.problems.empty()) << check.problems.front();
  // The name was free at the check, so the run has to make the report new. A file found under that
  // name now is somebody else's, even though no checked file was replaced.
  m.files.setFile("R.TXT", "another program's file");
  CheckedFiles checked(m.files, std::move(check.files));
  Platform platform{checked, m.display, m.keyboard, {&m.printer1, &m.printer2, &m.printer3},
                    m.clock};
  RunOutcome outcome = runMerv(platform, RunOptions{.answersGivenInAdvance = true});
  EXPECT_EQ(outcome.exitStatus, 2);
  EXPECT_EQ(outcome.changedFile, "R.TXT");
  // Comparing the contents shows that the file was neither emptied nor written to before the run
  // ended.
  EXPECT_EQ(m.file("R.TXT"), "another program's file");
  EXPECT_EQ(scriptedEndLine(outcome, answers),
            "merv: R.TXT: not the file that was checked (replaced, moved or made since); the run "
            "ends without using it");
}

// What the real file system cannot show to a user who reads every file.
TEST(ScriptedChecks, AFileThatCannotBeReadIsRefused) {
  MemoryFileSystem files;
  files.setFile("LIB.DAT", "");
  files.setFile("SECRET.LST", "ALPHA.DAT\r\n");
  // The file exists with its contents, and only opening it fails. The checks must tell this from a
  // name that is not there, so the message speaks of permission although the error set here is
  // kFileNotFound.
  files.failOpen("SECRET.LST", kFileNotFound);
  ScriptedAnswers answers;
  answers.catalogue = "LIB.DAT";
  answers.report = "OUT.TXT";
  answers.significantChars = "8";
  answers.compareFiles = {"SECRET.LST"};
  ScriptCheck check = checkScriptedRun(files, answers, ScriptOptions{});
  // The whole list is compared, so this is the only problem: an empty catalogue and a report that
  // does not exist yet are both accepted.
  EXPECT_EQ(check.problems,
            std::vector<std::string>{"merv: SECRET.LST: cannot be read: Permission denied"});
  EXPECT_TRUE(check.warnings.empty());
}

}  // namespace
}  // namespace merv
