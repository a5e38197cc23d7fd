// The options of scripted runs beyond the dialogue, on the fake machine: the table of matches
// and the counts of each compare file, the case folded for the key, any line end, and the
// report and the table at a run that ends early.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "run/match_table.h"
#include "run/run.h"
#include "run/scripted_outcome.h"
#include "platform/fakes/memory_file_system.h"
#include "support/fake_machine.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using namespace std::string_literals;
using testing::FakeMachine;

constexpr char kTable[] = "M.TSV";

std::string record(const std::string& key) {
  std::string field = key;
  field.resize(32, ' ');
  return field + "\r\n";
}

// Records 1 to 5, in key order: a control byte in a name, a name twice, code page 437 and a
// tab in a description.
const std::string kCatalogue = record("A\x01" "B      BAS control byte") +
                               record("ALERT    BAS alarm clock") +
                               record("ALERT    BAS backup, disk B") +
                               record("BRICKS   BAS wall game") +
                               record("X        BAS caf\x82\ttab");

// Lines 1 to 10: the line of 300 characters is read as lines 6 and 7.
const std::string kListing = " Volume in drive A is TEST\r\n"
                             "alert    bas     1122  11-25-98  11:17a\r\n"
                             "BRICKS.BAS\r\n"
                             "a\x01" "b.bas\r\n"
                             "\"QUOTE.BAS\r\n" +
                             std::string(300, 'z') + "\r\n"
                             "x.bas\r\n"
                             "\tTAB\r\n"
                             "readme.1st\r\n";

const std::string kHeader = "listing\tline\tkey\trecord\tentry\n";
const std::string kTableWithFoldedCase =
    kHeader +
    "DISK.DIR\t2\tALERT    BAS\t2\tALERT    BAS alarm clock\n"
    "DISK.DIR\t2\tALERT    BAS\t3\tALERT    BAS backup, disk B\n"
    "DISK.DIR\t3\tBRICKS   BAS\t4\tBRICKS   BAS wall game\n"
    "DISK.DIR\t4\tA\u263AB      BAS\t1\tA\u263AB      BAS control byte\n"
    "DISK.DIR\t5\t\"QUOTE   BAS\t0\t\n"
    "DISK.DIR\t6\tZZZZZZZZZZZZ\t0\t\n"
    "DISK.DIR\t7\tZZZZZZZZZZZZ\t0\t\n"
    "DISK.DIR\t8\tX        BAS\t5\tX        BAS caf\u00E9\u25CBtab\n"
    "DISK.DIR\t10\tREADME   1ST\t0\t\n";

struct ScriptedMachine {
  explicit ScriptedMachine(ScriptOptions script, const std::string& listing = kListing,
                           const std::string& answers = "\n\nDISK.DIR\n12\n\n")
      : machine(answers) {
    machine.files.setFile("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT"}));
    machine.files.setFile("LIB.DAT", kCatalogue);
    machine.files.setFile("DISK.DIR", listing);
    options.answersGivenInAdvance = true;
    options.script = std::move(script);
    options.listings = {"DISK.DIR", "TWO.DIR"};
  }
  RunOutcome run(bool withTable = true) {
    if (withTable) {
      table = std::make_unique<MatchTable>(tableFiles.createByPath(kTable), kTable);
      options.matches = table.get();
    }
    Platform platform = machine.platform();
    return runMerv(platform, options);
  }
  std::string report() const { return testing::reportText(machine.file("REP.TXT")); }
  std::string tableText() const { return tableFiles.contents(kTable).value_or(""); }

  FakeMachine machine;
  MemoryFileSystem tableFiles;  // a disk of its own, which may fill while the report's does not
  RunOptions options;
  std::unique_ptr<MatchTable> table;
};

ScriptOptions ignoringCase() {
  ScriptOptions options;
  options.ignoreCase = true;
  return options;
}

TEST(ScriptOptions, TheTableHasARowForEachEntryLineAndEachNameNotFound) {
  ScriptedMachine m(ignoringCase());
  RunOutcome outcome = m.run();
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(m.tableText(), kTableWithFoldedCase);
  ASSERT_EQ(outcome.listings.size(), 1u);
  EXPECT_EQ(summaryLines(outcome),
            (std::vector<std::string>{"DISK.DIR: 10 lines, 8 looked up, 4 found, 5 entries",
                                      "total: 1 files, 10 lines, 8 looked up, 4 found, 5 entries"}));
  // The report shows each line as read.
  EXPECT_NE(m.report().find("alert    bas     1122  11-25-98  11:17a  ...."), std::string::npos);
  EXPECT_NE(m.report().find("\r\nx.bas  ...."), std::string::npos);
}

TEST(ScriptOptions, WithoutTheFoldedCaseLowerCaseLinesArePassedThroughAndHaveNoRow) {
  ScriptedMachine m(ScriptOptions{});
  RunOutcome outcome = m.run();
  EXPECT_EQ(m.tableText(),
            kHeader + "DISK.DIR\t3\tBRICKS   BAS\t4\tBRICKS   BAS wall game\n"
                      "DISK.DIR\t5\t\"QUOTE   BAS\t0\t\n");
  EXPECT_EQ(summaryLines(outcome).front(), "DISK.DIR: 10 lines, 2 looked up, 1 found, 1 entries");
}

TEST(ScriptOptions, OptionsThatChangeNothingLeaveScreenAndReportAsTheyWere) {
  const std::string capitals = "ALERT    BAS     1122\r\nBRICKS.BAS\r\nFOO.LBR\r\n-- end\r\n";
  ScriptedMachine plain(ScriptOptions{}, capitals);
  plain.run(false);
  ScriptOptions every = ignoringCase();
  every.lineFeedEnds = true;
  every.summary = true;
  ScriptedMachine optioned(every, capitals);
  optioned.run();
  EXPECT_EQ(optioned.machine.screen(), plain.machine.screen());
  EXPECT_EQ(optioned.machine.file("REP.TXT"), plain.machine.file("REP.TXT"));
}

TEST(ScriptOptions, FoldedCaseKeepsTheExtensionRules) {
  ScriptedMachine m(ignoringCase(), "games.lbr\r\nfoo.dqc\r\n");
  m.machine.files.setFile("LIB.DAT", record("FOO      DQC quick C") + record("GAMES    LBR lib"));
  m.run();
  EXPECT_EQ(m.tableText(),
            kHeader + "DISK.DIR\t1\tGAMES\t2\tGAMES    LBR lib\n"
                      "DISK.DIR\t2\tFOO      D\t1\tFOO      DQC quick C\n");
}

TEST(ScriptOptions, AnyLineEndReadsAListingWrittenOnLinux) {
  ScriptOptions lineFeeds;
  lineFeeds.lineFeedEnds = true;
  ScriptedMachine m(lineFeeds, "BRICKS.BAS\nalert.bas\n\rX.BAS");
  RunOutcome outcome = m.run();
  EXPECT_EQ(m.tableText(),
            kHeader + "DISK.DIR\t1\tBRICKS   BAS\t4\tBRICKS   BAS wall game\n"
                      "DISK.DIR\t4\tX        BAS\t5\tX        BAS caf\u00E9\u25CBtab\n");
  EXPECT_EQ(summaryLines(outcome).front(), "DISK.DIR: 4 lines, 2 looked up, 2 found, 2 entries");
}

TEST(ScriptOptions, TwoListingsAreCountedApartAndInTheTotal) {
  ScriptedMachine m(ignoringCase(), kListing, "\n\nDISK.DIR\n12\nTWO.DIR\n\n");
  m.machine.files.setFile("TWO.DIR", "BRICKS.BAS\r\n");
  RunOutcome outcome = m.run();
  EXPECT_EQ(m.tableText(),
            kTableWithFoldedCase + "TWO.DIR\t1\tBRICKS   BAS\t4\tBRICKS   BAS wall game\n");
  EXPECT_EQ(summaryLines(outcome),
            (std::vector<std::string>{"DISK.DIR: 10 lines, 8 looked up, 4 found, 5 entries",
                                      "TWO.DIR: 1 lines, 1 looked up, 1 found, 1 entries",
                                      "total: 2 files, 11 lines, 9 looked up, 5 found, 6 entries"}));
}

// A run that ends early keeps the rows up to its end, whole, and says which file it cut short.
TEST(ScriptOptions, ARunEndedEarlyKeepsTheTableWholeAndTheListingCutShort) {
  struct Case {
    const char* name;
    std::function<void(ScriptedMachine&)> arrange;
    int exitStatus;
  };
  const Case cases[] = {
      {"a catalogue that cannot be read", [](ScriptedMachine& m) {
         m.machine.files.failReads("LIB.DAT", kDiskMediaError, 4 * 34);
       }, 1},
      {"a run asked to end", [](ScriptedMachine& m) { m.machine.keyboard.requestTermination(); },
       130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMachine m(ignoringCase());
    c.arrange(m);
    RunOutcome outcome = m.run();
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    const std::string table = m.tableText();
    EXPECT_EQ(kTableWithFoldedCase.substr(0, table.size()), table);
    EXPECT_TRUE(table.starts_with(kHeader) && table.ends_with('\n'));
    ASSERT_FALSE(outcome.listings.empty());
    EXPECT_TRUE(summaryLines(outcome).front().ends_with(" (cut short)"));
  }
}

TEST(ScriptOptions, ATableWriteThatFailsEndsTheRunWithTheReportWholeAndTheRowsWhole) {
  ScriptedMachine m(ignoringCase());
  // Room for the header and a part of the first row: the table is cut back to the header.
  m.tableFiles.failWrites(kDiskFull, kHeader.size() + 10);
  RunOutcome outcome = m.run();
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.tableFailure, "merv: M.TSV: cannot write the table of matches: Disk full");
  EXPECT_EQ(m.tableText(), kHeader);
  const std::string report = m.machine.file("REP.TXT");
  EXPECT_EQ(report.size() % 128, 0u);
  EXPECT_NE(report.find("\f\r\n\x1A"), std::string::npos) << "the report closed whole";
}

TEST(MatchTable, FieldsInUtf8WithoutTrailingBlanksOr00hAndControlBytesAsGlyphs) {
  const struct {
    std::string cp437;
    std::string field;
  } cases[] = {
      {"ALERT    BAS  ", "ALERT    BAS"},
      {"A\0B    \0 "s, "AB"},
      {"T\tB\r\nE\x1B", "T\u25CBB\u266A\u25D9E\u2190"},
      {"CAF\x90 \xE1", "CAF\u00C9 \u00DF"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tableField(c.cp437), c.field) << c.cp437;
}

// What a medium held is said beside its counts; one read only in part is cut short.
TEST(ScriptOptions, TheSummaryOfAMediumSaysWhatItHeldAndWhetherItWasReadWhole) {
  RunOutcome outcome;
  ListingTally whole{"DISK1.IMG", MatchCounts{44, 12, 9, 11}, true,
                     MediumSummary{"FAT12", "DISK017", 3, 41, 2, ""}};
  ListingTally damaged{"FLOPPY", MatchCounts{5, 1, 0, 0}, true,
                       MediumSummary{"folder", "", 1, 1, 0, "folder \\X cannot be opened"}};
  outcome.listings = {whole, damaged};
  EXPECT_EQ(summaryLines(outcome),
            (std::vector<std::string>{
                "DISK1.IMG: 44 lines, 12 looked up, 9 found, 11 entries; medium: FAT12 "
                "\"DISK017\", 3 folders, 41 files; not looked up: 2 long names",
                "FLOPPY: 5 lines, 1 looked up, 0 found, 0 entries; medium: folder, 1 folders, 1 "
                "files (cut short)",
                "total: 2 files, 49 lines, 13 looked up, 9 found, 11 entries"}));
}

}  // namespace
}  // namespace merv
