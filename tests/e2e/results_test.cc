// The answers a keeper asks for, through the real executable: results without a report, the
// report and the table kept to the names found or missing, and the catalogue's records that
// no listing holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::kExampleCatalogue;
using testing::kMatchesHeader;
using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

// Asks merv for its separate results (the table of matches, the summary and the list of unseen
// records) and checks where each one goes and which files a run leaves. The library written for
// each test has a parameter file without a default report, so a report appears only if -o asks for
// it. Most checks compare the complete set of file names in the directory, which also catches a
// stray report or a leftover temporary file. The shared table and summary are worked out from the
// one listing, so the three constants must change together.
const std::string kMerv = MERV_EXECUTABLE;

// BRICKS.BAS is in the catalogue but left out here on purpose: it is the record that --unseen has
// to name. MISSING.BAS is the opposite case, listed but not in the catalogue.
const std::string kListing =
    " Volume in drive A is MAILING\r\n"
    "ALERT    BAS     1122  11-25-98  11:17a\r\n"
    "MISSING  BAS      100   1-01-98  12:00p\r\n";
const std::string kTable =
    kMatchesHeader +
    "CAPS.DIR\t2\tALERT    BAS\t1\tALERT    BAS QBasic source 98 Q\tALERT.BAS\n"
    "CAPS.DIR\t2\tALERT    BAS\t2\tALERT    BAS backup copy, disk B\tALERT.BAS\n"
    "CAPS.DIR\t3\tMISSING  BAS\t0\t\tMISSING.BAS\n";
// Of 3 lines the volume line is not looked up, which leaves 2 names; 1 is found, and its two
// records make 2 entries.
const std::string kSummary = "CAPS.DIR: 3 lines, 2 looked up, 1 found, 2 entries\n"
                             "total: 1 files, 3 lines, 2 looked up, 1 found, 2 entries\n";

// A library whose merv.par names no default report.
void writeLibrary(const TemporaryDirectory& dir) {
  // The items end after the catalogue's name, where the other test libraries go on with a report
  // name.
  dir.write("merv.par", "34,32,80\r\nLIB.DAT\r\n");
  dir.write("LIB.DAT", kExampleCatalogue);
  dir.write("CAPS.DIR", kListing);
}

// merv run in `dir` with `options` and then "-n 12 CAPS.DIR".
ProcessResult runOnCapitals(const TemporaryDirectory& dir, std::vector<std::string> options) {
  // The options are a copy, so the shared answers can be added to them without changing the
  // caller's table of cases.
  options.insert(options.end(), {"-n", "12", "CAPS.DIR"});
  return runProcess(kMerv, options, "", dir.path());
}

// A set makes the comparison independent of the order in which the directory is read. Folders are
// listed by name but not entered.
std::set<std::string> filesIn(const TemporaryDirectory& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(Results, WithoutADefaultReportTheResultsAloneAreWrittenAndNothingIsShown) {
  const struct {
    std::vector<std::string> options;
    std::string out;
    // The files the run may add to the three of the library; one file more or fewer fails the
    // comparison.
    std::set<std::string> made;
  } cases[] = {
      {{"--matches", "-"}, kTable, {}},
      {{"--summary"}, kSummary, {}},
      {{"--matches", "T.TSV"}, "", {"T.TSV"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    TemporaryDirectory dir;
    writeLibrary(dir);
    ProcessResult run = runOnCapitals(dir, c.options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
    std::set<std::string> expected = {"merv.par", "LIB.DAT", "CAPS.DIR"};
    expected.insert(c.made.begin(), c.made.end());
    EXPECT_EQ(filesIn(dir), expected);
    if (c.made.contains("T.TSV")) {
      EXPECT_EQ(dir.read("T.TSV"), kTable);
    }
  }
  // Without a result asked for, the empty report name fails at 460 as in the dialogue.
  TemporaryDirectory dir;
  writeLibrary(dir);
  // The counterpart of the cases above: with no result option the run needs a report, and having
  // none it is refused with status 2.
  ProcessResult plain = runProcess(kMerv, {"-n", "12", "CAPS.DIR"}, "", dir.path());
  EXPECT_EQ(plain.exitStatus, 2);
  EXPECT_NE(plain.err.find("no report named"), std::string::npos) << plain.err;
}

// A listing quoted in a document, indented by a tab, read from a pipe as it comes.
TEST(Results, DedentReadsAQuotedListingFromAPipe) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  // --dedent counts columns: a tab at the start of a line reaches column 8, so 8 takes off exactly
  // that tab and leaves the rows as they stand in kListing.
  ProcessResult quoted = runProcess(kMerv, {"--dedent=8", "--matches", "-", "-n", "12", "-"},
                                    "\t Volume in drive A is MAILING\r\n"
                                    "\tALERT    BAS     1122  11-25-98  11:17a\r\n"
                                    "\tMISSING  BAS      100   1-01-98  12:00p\r\n",
                                    dir.path());
  EXPECT_EQ(quoted.exitStatus, 0);
  EXPECT_EQ(quoted.err, "");
  std::string rows = kTable;
  // Each search starts again from the beginning. That still ends, because the "-" put in place of
  // the 8 characters does not contain the name looked for.
  for (std::size_t at = rows.find("CAPS.DIR"); at != std::string::npos; at = rows.find("CAPS.DIR")) {
    rows.replace(at, 8, "-");
  }
  EXPECT_EQ(quoted.out, rows);
}

TEST(Results, OnlyMissingAndUnseenAnswerBothQuestionsInOneCommandEach) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  // The rows for ALERT.BAS are dropped, but the missing name keeps its line number in the listing,
  // 3, and is not numbered anew.
  ProcessResult lacks =
      runProcess(kMerv, {"--only=missing", "--matches", "-", "-n", "12", "CAPS.DIR"}, "",
                 dir.path());
  EXPECT_EQ(lacks.exitStatus, 0);
  EXPECT_EQ(lacks.out, kMatchesHeader + "CAPS.DIR\t3\tMISSING  BAS\t0\t\tMISSING.BAS\n");
  // ALERT.BAS accounts for records 1 and 2, so record 3 is the one left over.
  ProcessResult unheld = runProcess(kMerv, {"--unseen", "-", "--summary", "-n", "12", "CAPS.DIR"},
                                    "", dir.path());
  EXPECT_EQ(unheld.exitStatus, 0);
  EXPECT_EQ(unheld.out, "record\tentry\tname\n3\tBRICKS   BAS wall game\tBRICKS.BAS\n");
  EXPECT_EQ(unheld.err, kSummary) << "the summary moves to standard error";
}

// The file of unseen records replaces FILE whole at the stop; a run cut short leaves FILE as
// it was and says so.
TEST(Results, UnseenReplacesItsFileAtTheStopAndARunCutShortLeavesIt) {
  TemporaryDirectory dir;
  writeLibrary(dir);
  // The old text makes it visible whether the file was replaced, added to or left alone.
  dir.write("U.TSV", "older list\n");
  ProcessResult stop = runProcess(kMerv, {"--unseen", "U.TSV", "-n", "12", "CAPS.DIR"}, "",
                                  dir.path());
  EXPECT_EQ(stop.exitStatus, 0);
  EXPECT_EQ(stop.err, "");
  EXPECT_EQ(dir.read("U.TSV"), "record\tentry\tname\n3\tBRICKS   BAS wall game\tBRICKS.BAS\n");
  // The exact set shows that nothing used in replacing the file stays behind, and that no report
  // was made.
  EXPECT_EQ(filesIn(dir), (std::set<std::string>{"merv.par", "LIB.DAT", "CAPS.DIR", "U.TSV"}));

  // The first run has replaced the file, so the old text is put back before the run that must
  // leave it alone.
  dir.write("U.TSV", "older list\n");
  dir.write("CAPS.DIR", "ALERT.BAS\r\n\x1A");
  ProcessResult failed = runProcess(
      kMerv, {"--unseen", "U.TSV", "-o", "/dev/full", "-n", "12", "CAPS.DIR"}, "", dir.path());
  // Status 1 marks a run that began and then failed, here on writing to /dev/full, unlike the
  // status 2 of a refusal.
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_NE(failed.err.find("merv: U.TSV: the unseen records are not written: the run was cut "
                            "short\n"),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(dir.read("U.TSV"), "older list\n");
}

TEST(Results, UnseenIsRefusedWhereItWouldMeetAnotherFile) {
  const struct {
    std::vector<std::string> options;
    // A part of the message, looked for anywhere on standard error, so a case need not repeat the
    // whole line.
    std::string error;
  } cases[] = {
      {{"--unseen", "LIB.DAT"}, "merv: LIB.DAT: the unseen records would replace the catalogue"},
      {{"--unseen", "merv.par"}, "merv: merv.par: the unseen records would replace merv.par\n"},
      {{"--unseen", "CAPS.DIR"}, "the unseen records would replace the compare file"},
      {{"--unseen", "T.TSV", "--matches", "T.TSV"}, "would be one file"},
      {{"--unseen", "REP.TXT", "-o", "REP.TXT"}, "the report is the file of the unseen records"},
      {{"--unseen", "NOWHERE/U.TSV"}, "cannot be made in its folder NOWHERE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    TemporaryDirectory dir;
    writeLibrary(dir);
    // The helper adds CAPS.DIR as the compare file, which is what the third case collides with.
    ProcessResult run = runOnCapitals(dir, c.options);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    // The same three names as before the run: neither the file of unseen records nor a table or
    // report was created.
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{"merv.par", "LIB.DAT", "CAPS.DIR"}));
  }
}

}  // namespace
}  // namespace merv
