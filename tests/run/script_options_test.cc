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
using testing::kMatchesHeader;

// The name goes to createByPath and to MatchTable alike, so the failure line of a full table disk
// begins with it: "merv: M.TSV: ...".
constexpr char kTable[] = "M.TSV";

// Padding to 32 and adding CR LF gives 34 bytes, the record length in the merv.par below. A longer
// key would be cut at 32 without notice, so record n begins at byte (n - 1) * 34.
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

const std::string kTableWithFoldedCase =
    kMatchesHeader +
    "DISK.DIR\t2\tALERT    BAS\t2\tALERT    BAS alarm clock\tALERT.BAS\n"
    "DISK.DIR\t2\tALERT    BAS\t3\tALERT    BAS backup, disk B\tALERT.BAS\n"
    "DISK.DIR\t3\tBRICKS   BAS\t4\tBRICKS   BAS wall game\tBRICKS.BAS\n"
    "DISK.DIR\t4\tA\u263AB      BAS\t1\tA\u263AB      BAS control byte\tA\u263AB.BAS\n"
    "DISK.DIR\t5\t\"QUOTE   BAS\t0\t\t\"QUOTE.BAS\n"
    "DISK.DIR\t6\tZZZZZZZZZZZZ\t0\t\tZZZZZZZZZZZZ\n"
    "DISK.DIR\t7\tZZZZZZZZZZZZ\t0\t\tZZZZZZZZZZZZ\n"
    "DISK.DIR\t8\tX        BAS\t5\tX        BAS caf\u00E9\u25CBtab\tX.BAS\n"
    "DISK.DIR\t10\tREADME   1ST\t0\t\tREADME.1ST\n";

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
  // Declared after `tableFiles`, so that it is destroyed before the file system its channel came
  // from.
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
  EXPECT_EQ(m.tableText(), kMatchesHeader +
                               "DISK.DIR\t3\tBRICKS   BAS\t4\tBRICKS   BAS wall game\tBRICKS.BAS\n"
                               "DISK.DIR\t5\t\"QUOTE   BAS\t0\t\t\"QUOTE.BAS\n");
  EXPECT_EQ(summaryLines(outcome).front(), "DISK.DIR: 10 lines, 2 looked up, 1 found, 1 entries; "
                                           "not looked up: 4 lower case");
}

TEST(ScriptOptions, OptionsThatChangeNothingLeaveScreenAndReportAsTheyWere) {
  const std::string capitals = "ALERT    BAS     1122\r\nBRICKS.BAS\r\nFOO.LBR\r\n-- end\r\n";
  ScriptedMachine plain(ScriptOptions{}, capitals);
  plain.run(false);
  ScriptOptions every = ignoringCase();
  every.lineFeedEnds = true;
  every.summary = true;
  every.dedent = 4;
  every.paths = true;
  ScriptedMachine optioned(every, capitals);
  optioned.run();
  EXPECT_EQ(optioned.machine.screen(), plain.machine.screen());
  EXPECT_EQ(optioned.machine.file("REP.TXT"), plain.machine.file("REP.TXT"));
}

TEST(ScriptOptions, FoldedCaseKeepsTheExtensionRules) {
  ScriptedMachine m(ignoringCase(), "games.lbr\r\nfoo.dqc\r\n");
  m.machine.files.setFile("LIB.DAT", record("FOO      DQC quick C") + record("GAMES    LBR lib"));
  m.run();
  EXPECT_EQ(m.tableText(), kMatchesHeader +
                               "DISK.DIR\t1\tGAMES\t2\tGAMES    LBR lib\tGAMES\n"
                               "DISK.DIR\t2\tFOO      D\t1\tFOO      DQC quick C\tFOO.D\n");
}

TEST(ScriptOptions, AnyLineEndReadsAListingWrittenOnLinux) {
  ScriptOptions lineFeeds;
  lineFeeds.lineFeedEnds = true;
  ScriptedMachine m(lineFeeds, "BRICKS.BAS\nalert.bas\n\rX.BAS");
  RunOutcome outcome = m.run();
  EXPECT_EQ(m.tableText(),
            kMatchesHeader +
                "DISK.DIR\t1\tBRICKS   BAS\t4\tBRICKS   BAS wall game\tBRICKS.BAS\n"
                "DISK.DIR\t4\tX        BAS\t5\tX        BAS caf\u00E9\u25CBtab\tX.BAS\n");
  EXPECT_EQ(summaryLines(outcome).front(),
            "DISK.DIR: 4 lines, 2 looked up, 2 found, 2 entries; not looked up: 1 lower case");
}

TEST(ScriptOptions, TwoListingsAreCountedApartAndInTheTotal) {
  ScriptedMachine m(ignoringCase(), kListing, "\n\nDISK.DIR\n12\nTWO.DIR\n\n");
  m.machine.files.setFile("TWO.DIR", "BRICKS.BAS\r\n");
  RunOutcome outcome = m.run();
  EXPECT_EQ(m.tableText(),
            kTableWithFoldedCase + "TWO.DIR\t1\tBRICKS   BAS\t4\tBRICKS   BAS wall game\tBRICKS.BAS\n");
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
    EXPECT_TRUE(table.starts_with(kMatchesHeader) && table.ends_with('\n'));
    ASSERT_FALSE(outcome.listings.empty());
    EXPECT_TRUE(summaryLines(outcome).front().ends_with(" (cut short)"));
  }
}

TEST(ScriptOptions, ATableWriteThatFailsEndsTheRunWithTheReportWholeAndTheRowsWhole) {
  ScriptedMachine m(ignoringCase());
  // Room for the header and a part of the first row: the table is cut back to the header.
  m.tableFiles.failWrites(kDiskFull, kMatchesHeader.size() + 10);
  RunOutcome outcome = m.run();
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.tableFailure, "merv: M.TSV: cannot write the table of matches: Disk full");
  EXPECT_EQ(m.tableText(), kMatchesHeader);
  const std::string report = m.machine.file("REP.TXT");
  EXPECT_EQ(report.size() % 128, 0u);
  EXPECT_NE(report.find("\f\r\n\x1A"), std::string::npos) << "the report closed whole";
}

// The report's lines after its heading, up to its page end: each line with the entry lines
// under it, as one text.
std::vector<std::string> reportBlocks(const std::string& report) {
  const std::string headingEnd = "\r\n \r\n";
  std::size_t at = report.find(headingEnd) + headingEnd.size();
  const std::size_t end = report.find("\f\r\n", at);
  std::vector<std::string> blocks;
  while (at < end) {
    const std::size_t next = report.find("\r\n", at) + 2;
    std::string line = report.substr(at, next - at);
    if (line.starts_with(std::string(84, ' ')) && !blocks.empty()) {
      blocks.back() += line;
    } else {
      blocks.push_back(line);
    }
    at = next;
  }
  return blocks;
}

// --only keeps the lines of names found, with their entries, or those of names not found, in
// the report and in the table; heading and page end stay, and every line is still counted.
TEST(ScriptOptions, OnlyKeepsTheLinesOfNamesFoundOrMissingAndCountsEveryLine) {
  ScriptedMachine all(ignoringCase());
  RunOutcome everything = all.run();
  const std::string report = all.report();

  ScriptOptions found = ignoringCase();
  found.only = KeptLines::Found;
  ScriptedMachine f(found);
  f.run();
  std::vector<std::string> expected;
  for (const std::string& block : reportBlocks(report)) {
    if (block.find("  ....") != std::string::npos) expected.push_back(block);
  }
  EXPECT_EQ(reportBlocks(f.report()), expected);
  EXPECT_EQ(f.report().substr(0, report.find(" \r\n")), report.substr(0, report.find(" \r\n")));
  EXPECT_TRUE(f.report().ends_with("\f\r\n\r\n"));

  ScriptOptions missing = ignoringCase();
  missing.only = KeptLines::Missing;
  ScriptedMachine m(missing);
  RunOutcome outcome = m.run();
  EXPECT_EQ(reportBlocks(m.report()),
            (std::vector<std::string>{"\"QUOTE.BAS\r\n", std::string(80, 'z') + "\r\n",
                                      std::string(45, 'z') + "\r\n", "readme.1st\r\n"}));
  EXPECT_EQ(summaryLines(outcome), summaryLines(everything));
}

TEST(ScriptOptions, OnlyKeepsTheRowsOfTheTableThatMatch) {
  const std::string rows = kTableWithFoldedCase.substr(kMatchesHeader.size());
  for (KeptLines kept : {KeptLines::Found, KeptLines::Missing}) {
    ScriptedMachine m(ignoringCase());
    m.options.matches = nullptr;
    m.table = std::make_unique<MatchTable>(m.tableFiles.createByPath(kTable), kTable);
    m.table->keepOnly(kept);
    m.options.matches = m.table.get();
    m.run(false);
    std::string expected = kMatchesHeader;
    for (std::size_t at = 0; at < rows.size();) {
      const std::size_t next = rows.find('\n', at) + 1;
      const std::string row = rows.substr(at, next - at);
      if ((row.find("\t0\t") == std::string::npos) == (kept == KeptLines::Found)) expected += row;
      at = next;
    }
    EXPECT_EQ(m.tableText(), expected);
  }
}

const std::string kMissedNames = "readme.1st\r\nalert.bas\r\n    BRICKS.BAS\r\n    X.BAS\r\n"
                                 "     FOO.BAS\r\nSTARSH~1 ARC\r\n./GAMES/X.BAS\r\n";

// One warning line for the file, naming the option for each cause that has one; the summary
// counts the causes in its place; an option that looks the lines up takes its words away.
TEST(ScriptOptions, NamesNotLookedUpAreWarnedOfOrCountedInTheSummary) {
  const struct {
    const char* name;
    bool summary;
    bool ignoreCase;
    std::vector<std::string> warnings;
    std::string summaryLine;
    int dedent = 0;
  } cases[] = {
      {"warned", false, false,
       {"merv: DISK.DIR: 2 names in lower case were not looked up; -i looks them up; 2 names "
        "indented by 4 blanks were not looked up; --dedent=4 looks them up; 1 name with a path "
        "was not looked up; --paths looks it up"},
       "DISK.DIR: 7 lines, 1 looked up, 0 found, 0 entries; not looked up: 2 lower case, 3 "
       "indented, 1 with a path, 1 with ~"},
      {"counted", true, false, {},
       "DISK.DIR: 7 lines, 1 looked up, 0 found, 0 entries; not looked up: 2 lower case, 3 "
       "indented, 1 with a path, 1 with ~"},
      {"-i", false, true,
       {"merv: DISK.DIR: 2 names indented by 4 blanks were not looked up; --dedent=4 looks them "
        "up; 1 name with a path was not looked up; --paths looks it up"},
       "DISK.DIR: 7 lines, 3 looked up, 1 found, 2 entries; not looked up: 3 indented, 1 with a "
       "path, 1 with ~"},
      {"-i --dedent=4", false, true,
       {"merv: DISK.DIR: 1 name with a path was not looked up; --paths looks it up"},
       "DISK.DIR: 7 lines, 5 looked up, 3 found, 4 entries; not looked up: 1 with a path, 1 with ~",
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptOptions options;
    options.summary = c.summary;
    options.ignoreCase = c.ignoreCase;
    options.dedent = c.dedent;
    ScriptedMachine m(options, kMissedNames);
    std::vector<std::string> warnings;
    m.options.warn = [&warnings](const std::string& line) { warnings.push_back(line); };
    RunOutcome outcome = m.run(false);
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(summaryLines(outcome).front(), c.summaryLine);
  }
  ScriptedMachine plain(ScriptOptions{}, "ALERT.BAS\r\n Volume in drive A\r\n");
  std::vector<std::string> warnings;
  plain.options.warn = [&warnings](const std::string& line) { warnings.push_back(line); };
  plain.run(false);
  EXPECT_EQ(warnings, std::vector<std::string>{});
}

// A listing with its headings, as DIR writes it, and the rows its names give.
const std::string kDirListing = " Volume in drive A is TEST\r\n"
                                " DIRECTORY OF A:\\\r\n"
                                "ALERT    BAS     1122  11-25-98  11:17a\r\n"
                                "BRICKS   BAS      100  11-25-98  11:17a\r\n"
                                "        2 FILE(S)\r\n";
const std::string kDirRows =
    kMatchesHeader +
    "DISK.DIR\t3\tALERT    BAS\t2\tALERT    BAS alarm clock\tALERT.BAS\n"
    "DISK.DIR\t3\tALERT    BAS\t3\tALERT    BAS backup, disk B\tALERT.BAS\n"
    "DISK.DIR\t4\tBRICKS   BAS\t4\tBRICKS   BAS wall game\tBRICKS.BAS\n";

// Every line of the listing behind `indentation`.
std::string indented(const std::string& listing, const std::string& indentation) {
  std::string lines;
  for (std::size_t at = 0; at < listing.size();) {
    const std::size_t next = listing.find("\r\n", at) + 2;
    lines += indentation + listing.substr(at, next - at);
    at = next;
  }
  return lines;
}

// A listing quoted in a document is read as the listing: indented by blanks, by a tab and by
// both, each line echoed as read. With less indentation than N, the headings lose their
// blank too, and are looked up.
TEST(ScriptOptions, DedentReadsAQuotedListingAsTheListing) {
  const std::string kHeadingLookedUp = kMatchesHeader +
                                       "DISK.DIR\t2\tDIRECTORY OF\t0\t\tDIRECTORY OF\n" +
                                       kDirRows.substr(kMatchesHeader.size());
  const struct {
    const char* indentation;
    int dedent;
    std::string rows;
  } cases[] = {
      {"    ", 4, kDirRows},
      {"\t", 8, kDirRows},
      {"  \t", 8, kDirRows},
      {"", 4, kHeadingLookedUp},
      {"  ", 4, kHeadingLookedUp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.indentation + "' --dedent=" + std::to_string(c.dedent));
    ScriptOptions options;
    options.dedent = c.dedent;
    const std::string listing = indented(kDirListing, c.indentation);
    ScriptedMachine m(options, listing);
    m.run();
    EXPECT_EQ(m.tableText(), c.rows);
    std::string asRead = listing.substr(listing.find("ALERT") - std::string(c.indentation).size());
    asRead = asRead.substr(0, asRead.find("\r\n"));
    if (asRead.front() == '\t' || asRead.find('\t') != std::string::npos) {
      asRead.replace(asRead.find('\t'), 1, std::string(8 - asRead.find('\t') % 8, ' '));
    }
    EXPECT_NE(m.report().find("\r\n" + asRead + "  ...."), std::string::npos) << "as read";
  }
}

// Each line a path: the name after the last separator, trailing blanks dropped; a folder and
// a line that begins with a blank pass through. The report echoes the path.
TEST(ScriptOptions, PathsLookUpTheNameAfterTheLastSeparator) {
  ScriptOptions options;
  options.paths = true;
  ScriptedMachine m(options, "./GAMES/BRICKS.BAS\n"
                             "C:\\GAMES\\ALERT.BAS\r\n"
                             "./GAMES/\n"
                             "A:\\GAMES\\\n"
                             " ./X.BAS\n"
                             "OLD GAMES/X.BAS   \n"
                             "games/bricks.bas\n");
  RunOutcome outcome = m.run();
  EXPECT_EQ(m.tableText(),
            kMatchesHeader +
                "DISK.DIR\t1\tBRICKS   BAS\t4\tBRICKS   BAS wall game\tBRICKS.BAS\n"
                "DISK.DIR\t2\tALERT    BAS\t2\tALERT    BAS alarm clock\tALERT.BAS\n"
                "DISK.DIR\t2\tALERT    BAS\t3\tALERT    BAS backup, disk B\tALERT.BAS\n"
                "DISK.DIR\t6\tX        BAS\t5\tX        BAS caf\u00E9\u25CBtab\tX.BAS\n");
  EXPECT_EQ(summaryLines(outcome).front(),
            "DISK.DIR: 7 lines, 3 looked up, 3 found, 4 entries; not looked up: 1 lower case");
  EXPECT_NE(m.report().find("\r\n./GAMES/BRICKS.BAS  ...."), std::string::npos);
  EXPECT_NE(m.report().find("\r\n./GAMES/\r\n"), std::string::npos);
}

// A byte-order mark before the first name: dropped under --lf, counted and warned of without.
TEST(ScriptOptions, AByteOrderMarkIsDroppedUnderLfAndWarnedOfWithout) {
  const std::string listing = "\xEF\xBB\xBF" "BRICKS.BAS\r\nALERT.BAS\r\n";
  for (bool lineFeeds : {false, true}) {
    SCOPED_TRACE(lineFeeds ? "--lf" : "without --lf");
    ScriptOptions options;
    options.lineFeedEnds = lineFeeds;
    ScriptedMachine m(options, listing);
    std::vector<std::string> warnings;
    m.options.warn = [&warnings](const std::string& line) { warnings.push_back(line); };
    RunOutcome outcome = m.run(false);
    EXPECT_EQ(summaryLines(outcome).front(),
              lineFeeds ? "DISK.DIR: 2 lines, 2 looked up, 2 found, 3 entries"
                        : "DISK.DIR: 2 lines, 1 looked up, 1 found, 2 entries; not looked up: 1 "
                          "after a byte-order mark");
    EXPECT_EQ(warnings, lineFeeds ? std::vector<std::string>{}
                                  : std::vector<std::string>{
                                        "merv: DISK.DIR: a byte-order mark kept the first name "
                                        "from being looked up; --lf drops it"});
  }
}

// The record numbers of a table of unseen records.
std::vector<int> unseenNumbers(const std::string& table) {
  std::vector<int> records;
  for (std::size_t at = table.find('\n') + 1; at < table.size(); at = table.find('\n', at) + 1) {
    records.push_back(std::stoi(table.substr(at)));
  }
  return records;
}

// Records 1 to 7, the 7th a part record of 8 bytes, less than half a record, which the count
// leaves out but which is compared behind record 6.
const std::string kAuditCatalogue = record("FOO      DQC quick C") + record("FOO      DQX other") +
                                    record("FOO      TXT text") + record("GAMES    LBR lib") +
                                    record("GAMES    TXT notes") + record("ZZ       COM last") +
                                    "ZZ      ";

TEST(UnseenRecords, TheRecordsThatNoNameOfTheRunMatched) {
  const struct {
    const char* listing;
    const char* significant;
    std::vector<int> unseen;
  } cases[] = {
      {"FOO.DQC\r\n", "12", {3, 4, 5, 6, 7}},       // the Q rule: FOO and D
      {"GAMES.LBR\r\n", "12", {1, 2, 3, 6, 7}},     // the LBR rule: the name alone
      {"FOO.TXT\r\n", "8", {4, 5, 6, 7}},           // 8 characters: the name alone
      {"FOO.TXT\r\n", "12", {1, 2, 4, 5, 6, 7}},
      {"GAMES.TXT\r\nGAMES.TXT\r\n", "12", {1, 2, 3, 4, 6, 7}},  // a key twice
      {"ZZ.COM\r\n", "8", {1, 2, 3, 4, 5}},         // the part record behind record 6
      {"games.txt\r\n NOTHING\r\nNONE.TXT\r\n", "12", {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listing + std::string(" -n ") + c.significant);
    ScriptedMachine m(ScriptOptions{}, c.listing,
                      "\n\nDISK.DIR\n" + std::string(c.significant) + "\n\n");
    m.machine.files.setFile("LIB.DAT", kAuditCatalogue);
    UnseenRecords unseen;
    m.options.unseen = &unseen;
    RunOutcome outcome = m.run();
    ASSERT_TRUE(outcome.unseenTable);
    EXPECT_EQ(unseenNumbers(*outcome.unseenTable), c.unseen);
  }
}

TEST(UnseenRecords, RowsInTheFormOfTheTableAndNoneForAnEmptyCatalogue) {
  ScriptedMachine m(ScriptOptions{}, "FOO.DQC\r\nGAMES.LBR\r\nFOO.TXT\r\n");
  m.machine.files.setFile("LIB.DAT", kAuditCatalogue);
  UnseenRecords unseen;
  m.options.unseen = &unseen;
  EXPECT_EQ(m.run().unseenTable, "record\tentry\tname\n"
                                 "6\tZZ       COM last\tZZ.COM\n"
                                 "7\tZZ\tZZ\n");

  ScriptedMachine empty(ScriptOptions{});
  empty.machine.files.setFile("LIB.DAT", "");
  UnseenRecords none;
  empty.options.unseen = &none;
  EXPECT_EQ(empty.run().unseenTable, "record\tentry\tname\n");
}

// A run that does not reach the stop has not read every listing whole: no table.
TEST(UnseenRecords, ARunCutShortGivesNone) {
  ScriptedMachine m(ScriptOptions{});
  m.machine.keyboard.requestTermination();
  UnseenRecords unseen;
  m.options.unseen = &unseen;
  RunOutcome outcome = m.run();
  EXPECT_EQ(outcome.exitStatus, 130);
  EXPECT_FALSE(outcome.unseenTable);
  EXPECT_FALSE(outcome.unseenFailure);
}

TEST(MatchTable, FieldsInUtf8WithoutTrailingBlanksOr00hAndControlBytesAsGlyphs) {
  // The `s` suffix keeps the 00h bytes in the second case, which a plain literal would end at.
  // There 00h is dropped inside the text as well as at the end, and the blanks before it go too,
  // so "A", 00h, "B" and its tail become "AB".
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

// The name of a key as NAME.EXT: from search keys of 8, 10, 12 and 13 characters, and from a
// record's key field, the part record's 00h bytes among them.
TEST(MatchTable, TheNameOfAKeyIsNameDotExtension) {
  const struct {
    std::string key;
    std::string name;
  } cases[] = {
      {"COMMAND  COM", "COMMAND.COM"},
      {"GAMES   ", "GAMES"},
      {"FOO      D", "FOO.D"},
      {"README      ", "README"},
      {"A        C  ", "A.C"},
      {"X_Y      Z  ", "X_Y.Z"},
      {"VERYLONGNAME", "VERYLONGNAME"},
      {"LONGNAMEXTXT extra", "LONGNAMEXTXT extra"},
      {"FOO      BAR description", "FOO.BAR"},
      {"AB\0\0\0\0\0\0\0\0\0\0"s, "AB"},
      {"            ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(nameField(c.key), c.name) << c.key;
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
