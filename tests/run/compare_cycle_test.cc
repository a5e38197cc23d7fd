// Whole runs on the fake machine: what the screen shows and the report's exact bytes.

#include "run/compare_cycle.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_machine.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::FakeMachine;
using testing::foundLine;
using testing::furtherEntry;
using testing::heading;
using testing::kCompareFilePrompt;
using testing::kNextFilePrompt;
using testing::kSignificantCharsPrompt;
using testing::recordCount;
using testing::reportText;

// A catalogue record with the built-in layout: 32 bytes of key field, then CR LF.
std::string record(const std::string& name, const std::string& description) {
  // The name fills bytes 0 to 11, byte 12 is a space and the description has the remaining 19
  // bytes; anything longer is cut, so a record is 34 bytes in every case.
  std::string key = name;
  key.resize(12, ' ');
  key += ' ' + description;
  key.resize(32, ' ');
  return key + "\r\n";
}

// The record without its CR LF, as it appears at the end of an entry line in the report.
std::string keyField(const std::string& name, const std::string& description) {
  return record(name, description).substr(0, 32);
}

// The records are in ascending order of their keys. ALERT is there twice, so that one looked-up
// line yields a found line and a further entry.
const std::string kCatalogue = record("ALERT    BAS", "alarm clock") +
                               record("ALERT    BAS", "backup, disk B") +
                               record("BRICKS   BAS", "wall game") +
                               record("X        BAS", "tiny test");

// What a closed report file holds: the text, the end mark 1Ah, then zeros up to a multiple of 128
// bytes. The 18 bytes of "opening" and "closing" with their line ends become 19 with the mark and
// fill one block; a text of 128 bytes would need two.
std::string padToBlocks(std::string text) {
  text += '\x1A';
  text.resize((text.size() + 127) / 128 * 128, '\0');
  return text;
}

class CompareCycle : public ::testing::Test {
 protected:
  // Each call replaces the machine, so a reference from an earlier call is dead afterwards. Tests
  // change files between this call and run(); setting merv.par or LIB.DAT again overrides the
  // contents given here.
  FakeMachine& machine(const std::string& input) {
    machine_ = std::make_unique<FakeMachine>(input);
    machine_->files.setFile("merv.par",
                            testing::parameterFile({"LIB.DAT", "REP.TXT", "opening", "closing"}));
    machine_->files.setFile("LIB.DAT", kCatalogue);
    return *machine_;
  }
  // The screen when the first two replies are empty, which accepts the default catalogue and
  // report names.
  std::string startOfRun() {
    return testing::bannerText() + "\n" + testing::cataloguePrompt("LIB.DAT") + "\n" +
           testing::reportPrompt("REP.TXT") + "\n";
  }
  std::unique_ptr<FakeMachine> machine_;
};

TEST_F(CompareCycle, EmptyFirstCompareFileNameWritesOpeningAndClosingTextAndStops) {
  // The replies are, in order, catalogue, report, compare file and significant characters. The
  // last is asked for even though the empty compare file name leaves nothing to compare.
  FakeMachine& m = machine("\n\n\n8\n");
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(m.screen(), startOfRun() + kCompareFilePrompt + "\n" + kSignificantCharsPrompt +
                            "8\n" + "\nSTOP in line 560\n\n");
  EXPECT_EQ(m.file("REP.TXT"), padToBlocks("opening\r\nclosing\r\n"));
}

TEST_F(CompareCycle, OneCompareFileWithFoundNotFoundAndPassedThroughLines) {
  FakeMachine& m = machine("\n\nDISK.DIR\n12\n\n");
  const std::string alert = "ALERT    BAS     1122  11-25-98  11:17a";
  const std::string missing = "MISSING  BAS      100   1-01-98  12:00p";
  const std::string tiny = "X        BAS       14   4-27-99   3:55p";
  // The volume line begins with a space and is copied without a lookup. MISSING is looked up in
  // vain and is written without dots or an entry. The 1Ah ends the input.
  m.files.setFile("DISK.DIR", " Volume in drive A is TEST\r\n" + alert + "\r\n" + missing +
                                  "\r\n" + tiny + "\r\n\x1A");
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(m.screen(), startOfRun() + kCompareFilePrompt + "DISK.DIR\n" +
                            kSignificantCharsPrompt + "12\n" + recordCount(4) + "\n" +
                            kNextFilePrompt + "\n" + "\nSTOP in line 560\n\n");
  EXPECT_EQ(reportText(m.file("REP.TXT")),
            "opening\r\n" + heading("DISK.DIR", " 12 ") + " Volume in drive A is TEST\r\n" +
                foundLine(alert, keyField("ALERT    BAS", "alarm clock")) +
                furtherEntry(keyField("ALERT    BAS", "backup, disk B")) + missing + "\r\n" +
                foundLine(tiny, keyField("X        BAS", "tiny test")) + "\f\r\n" +
                "closing\r\n");
}

// The 118 bytes are 39 of the line, 2 spaces, 42 dots, 1 space, 32 of the key field and CR LF. The
// further entry has the same length, so the form feed stands 236 bytes after the start.
TEST_F(CompareCycle, WorkedEntryLineExampleGivesTwoLinesOf118Bytes) {
  FakeMachine& m = machine("\n\nDISK.DIR\n12\n\n");
  const std::string line = "COMMAND  COM      512   3-08-85   1:10p";
  ASSERT_EQ(line.size(), 39u);
  m.files.setFile("LIB.DAT", record("COMMAND  COM", "first") + record("COMMAND  COM", "second"));
  m.files.setFile("DISK.DIR", line + "\r\n");
  m.run();
  std::string report = reportText(m.file("REP.TXT"));
  std::size_t start = report.find(line);
  ASSERT_NE(start, std::string::npos);
  std::string first = report.substr(start, 118);
  std::string second = report.substr(start + 118, 118);
  EXPECT_EQ(first, line + "  " + std::string(42, '.') + " " + keyField("COMMAND  COM", "first") +
                       "\r\n");
  EXPECT_EQ(second, furtherEntry(keyField("COMMAND  COM", "second")));
  EXPECT_EQ(report.substr(start + 236, 3), "\f\r\n");
}

TEST_F(CompareCycle, TwoCompareFilesShowTheCountTwiceAndAskForSignificantCharactersOnce) {
  // The 8 is given once, between the two names; the reply after it is already the next file name.
  // TWO.LST exists but is empty, and still gets a heading and a form feed.
  FakeMachine& m = machine("\n\nONE.LST\n8\nTWO.LST\n\n");
  m.files.setFile("ONE.LST", "BRICKS.BAS\r\n");
  m.files.setFile("TWO.LST", "");
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(m.screen(), startOfRun() + kCompareFilePrompt + "ONE.LST\n" +
                            kSignificantCharsPrompt + "8\n" + recordCount(4) + "\n" +
                            kNextFilePrompt + "TWO.LST\n" + recordCount(4) + "\n" +
                            kNextFilePrompt + "\n" + "\nSTOP in line 560\n\n");
  EXPECT_EQ(reportText(m.file("REP.TXT")),
            "opening\r\n" + heading("ONE.LST", " 8 ") +
                foundLine("BRICKS.BAS", keyField("BRICKS   BAS", "wall game")) + "\f\r\n" +
                heading("TWO.LST", " 8 ") + "\f\r\n" + "closing\r\n");
}

TEST_F(CompareCycle, MissingCompareFileAfterAGoodOneKeepsTheFirstPagesAndTheEndMark) {
  // GONE.LST is never put on the machine, so its open fails after the section for ONE.LST is
  // complete.
  FakeMachine& m = machine("\n\nONE.LST\n8\nGONE.LST\n");
  m.files.setFile("ONE.LST", "X.BAS\r\n");
  EXPECT_EQ(m.run(), 1);
  EXPECT_NE(m.screen().find(kNextFilePrompt + "GONE.LST\n\nFile not found in line 570\n\n"),
            std::string::npos);
  std::string report = m.file("REP.TXT");
  EXPECT_EQ(report.size() % 128, 0u);
  EXPECT_EQ(reportText(report), "opening\r\n" + heading("ONE.LST", " 8 ") +
                                    foundLine("X.BAS", keyField("X        BAS", "tiny test")) +
                                    "\f\r\n");
  // reportText() is compared above for the text alone, so the end mark is checked separately: the
  // report must be closed properly even when the run fails.
  EXPECT_NE(report.find('\x1A'), std::string::npos);
}

TEST_F(CompareCycle, CompareFileThatIsTheReportIsRefusedAsAlreadyOpen) {
  FakeMachine& m = machine("\n\nREP.TXT\n8\n");
  EXPECT_EQ(m.run(), 1);
  EXPECT_NE(m.screen().find("File already open in line 570\n"), std::string::npos);
  // The report was open and had its opening text when the name was refused. The closing text is
  // missing because the run failed, but the file is still padded and marked.
  EXPECT_EQ(m.file("REP.TXT"), padToBlocks("opening\r\n"));
}

TEST_F(CompareCycle, ReportOnTheScreen) {
  FakeMachine& m = machine("\nSCRN:\n\n8\n");
  EXPECT_EQ(m.run(), 0);
  // The opening and closing texts appear on the screen between the last reply and the stop notice.
  EXPECT_EQ(m.screen(), testing::bannerText() + "\n" + testing::cataloguePrompt("LIB.DAT") +
                            "\n" + testing::reportPrompt("REP.TXT") + "SCRN:\n" +
                            kCompareFilePrompt + "\n" + kSignificantCharsPrompt + "8\n" +
                            "opening\nclosing\n\nSTOP in line 560\n\n");
}

TEST_F(CompareCycle, PrinterTheMachineDoesNotHaveIsUnavailable) {
  // The device name is recognised in small letters too; otherwise lpt1: would be treated as a file
  // name.
  FakeMachine& m = machine("\nlpt1:\n");
  EXPECT_EQ(m.run(), 1);
  EXPECT_NE(m.screen().find("lpt1:\n\nDevice Unavailable in line 460\n\n"), std::string::npos);
}

TEST_F(CompareCycle, CompareFileWithNoLinesGetsItsHeadingAndTheFormFeedLine) {
  FakeMachine& m = machine("\n\nEMPTY.LST\n12\n\n");
  // The literal is split because the A of ALERT would otherwise be read as another hex digit of
  // the escape. The end mark comes first, so ALERT.BAS behind it is not looked up, although the
  // catalogue has it.
  m.files.setFile("EMPTY.LST", "\x1A" "ALERT.BAS\r\n");
  EXPECT_EQ(m.run(), 0);
  EXPECT_EQ(reportText(m.file("REP.TXT")),
            "opening\r\n" + heading("EMPTY.LST", " 12 ") + "\f\r\nclosing\r\n");
}

struct EntryCase {
  const char* name;
  std::string line;
  int significant;
  std::string expected;  // the report lines for `line`
};

TEST_F(CompareCycle, EntryLinesForEachKindOfLine) {
  // The long lines have 120 characters, 12 of name and 108 of filler; cut to 80 they keep 68 of
  // the filler.
  const std::string longLine = "BRICKS   BAS" + std::string(108, '#');
  const std::string eighty = "BRICKS   BAS" + std::string(68, '#');
  const std::string lower = "bricks   bas" + std::string(108, '#');
  // The dots number 81 less the length of the line: 1 for 80 characters, 42 for 39. Control
  // characters count in that length but take no column. "X.BAS" with two of them has length 7 and
  // gets 74 dots, yet the text ends at column 5 + 2 + 74 = 81, so three spaces instead of one lead
  // to the key field, which starts after column 84. With a count of 0 nothing is compared, so
  // every record matches.
  const EntryCase cases[] = {
      {"not found, cut to 80", "NOTHERE  BAS" + std::string(108, '#'), 12,
       "NOTHERE  BAS" + std::string(68, '#') + "\r\n"},
      {"found, cut to 80 with one point", longLine, 12,
       foundLine(eighty, keyField("BRICKS   BAS", "wall game"))},
      {"exactly 80 characters, one point", eighty, 12,
       foundLine(eighty, keyField("BRICKS   BAS", "wall game"))},
      {"lower case passed through whole", lower, 12, lower + "\r\n"},
      {"count 0 lists the whole catalogue", "ANY.THING", 0,
       foundLine("ANY.THING", keyField("ALERT    BAS", "alarm clock")) +
           furtherEntry(keyField("ALERT    BAS", "backup, disk B")) +
           furtherEntry(keyField("BRICKS   BAS", "wall game")) +
           furtherEntry(keyField("X        BAS", "tiny test"))},
      {"control characters are no columns", "X.BAS\x01\x02", 8,
       "X.BAS\x01\x02  " + std::string(74, '.') + std::string(3, ' ') +
           keyField("X        BAS", "tiny test") + "\r\n"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine& m = machine("\n\nDISK.DIR\n" + std::to_string(c.significant) + "\n\n");
    m.files.setFile("DISK.DIR", c.line + "\r\n");
    m.run();
    std::string report = reportText(m.file("REP.TXT"));
    // The heading ends with a line holding one space; the 5 skips that line and the line end
    // before it. Cutting off the form feed and closing text as well leaves just the lines made
    // from c.line.
    std::size_t start = report.find("\r\n \r\n") + 5;
    EXPECT_EQ(report.substr(start, report.size() - start - std::string("\f\r\nclosing\r\n").size()),
              c.expected);
  }
}

TEST_F(CompareCycle, MiddleQExtensionIsComparedOnTenKeyBytes) {
  FakeMachine& m = machine("\n\nDISK.DIR\n12\n\n");
  // All three keys share the ten bytes "FOO", six spaces and "D". The Q in the middle of the
  // looked-up extension limits the comparison to these, so even DZZ counts as a match despite the
  // 12 significant characters asked for.
  m.files.setFile("LIB.DAT", record("FOO      DOC", "doc") + record("FOO      DQC", "squeezed") +
                                 record("FOO      DZZ", "other"));
  m.files.setFile("DISK.DIR", "FOO.DQC\r\n");
  m.run();
  std::string report = reportText(m.file("REP.TXT"));
  EXPECT_NE(report.find(foundLine("FOO.DQC", keyField("FOO      DOC", "doc")) +
                        furtherEntry(keyField("FOO      DQC", "squeezed")) +
                        furtherEntry(keyField("FOO      DZZ", "other"))),
            std::string::npos);
}

TEST_F(CompareCycle, EmptyCatalogueReportsEveryLookedUpLineAsNotFound) {
  FakeMachine& m = machine("\n\nDISK.DIR\n12\n\n");
  m.files.setFile("LIB.DAT", "");
  m.files.setFile("DISK.DIR", "ALERT.BAS\r\n");
  EXPECT_EQ(m.run(), 0);
  // The leading space and line end are the last line of the heading, so the looked-up line follows
  // it directly, with no entry before the form feed.
  EXPECT_NE(reportText(m.file("REP.TXT")).find(" \r\nALERT.BAS\r\n\f\r\n"), std::string::npos);
}

TEST_F(CompareCycle, NegativeSignificantCharactersFailAtTheFirstLookedUpLine) {
  FakeMachine& m = machine("\n\nDISK.DIR\n-1\n");
  // The first line begins with a space and needs no lookup, so it still reaches the report; the -1
  // is accepted at the prompt and fails only when ALERT.BAS is looked up.
  m.files.setFile("DISK.DIR", " passed\r\nALERT.BAS\r\n");
  EXPECT_EQ(m.run(), 1);
  EXPECT_NE(m.screen().find("Illegal function call in line 810\n"), std::string::npos);
  EXPECT_NE(reportText(m.file("REP.TXT")).find(" \r\n passed\r\n"), std::string::npos);
}

TEST_F(CompareCycle, LineWidthBelowMinusHalfFailsAtTheCut) {
  FakeMachine& m = machine("\n\nDISK.DIR\n12\n");
  // The third number is the line width. ALERT.BAS is in the catalogue, so the run gets as far as
  // cutting the line to that width.
  m.files.setFile("merv.par", "34,32,-1\r\nLIB.DAT\r\nREP.TXT\r\n");
  m.files.setFile("DISK.DIR", "ALERT.BAS\r\n");
  EXPECT_EQ(m.run(), 1);
  EXPECT_NE(m.screen().find("Illegal function call in line 960\n"), std::string::npos);
}

TEST_F(CompareCycle, DefaultReportNameOver26CharactersFailsAt440) {
  // One reply is enough, for the catalogue; the default report name fails before a reply to the
  // report prompt is read.
  FakeMachine& m = machine("\n");
  m.files.setFile("merv.par", testing::parameterFile({"LIB.DAT", std::string(27, 'R')}));
  EXPECT_EQ(m.run(), 1);
  EXPECT_NE(m.screen().find("\n\nIllegal function call in line 440\n\n"), std::string::npos);
}

TEST_F(CompareCycle, EmptyReportNameWithoutDefaultIsABadFileNumber) {
  FakeMachine& m = machine("\n\n");
  // Only the catalogue has a default here, so the empty second reply leaves the report without a
  // name.
  m.files.setFile("merv.par", testing::parameterFile({"LIB.DAT"}));
  EXPECT_EQ(m.run(), 1);
  EXPECT_NE(m.screen().find("Bad file number in line 460\n"), std::string::npos);
}

TEST_F(CompareCycle, ReportNamedAsTheCatalogueIsAlreadyOpenAndTheCatalogueSurvives) {
  FakeMachine& m = machine("\nLIB.DAT\n");
  EXPECT_EQ(m.run(), 1);
  EXPECT_NE(m.screen().find("File already open in line 460\n"), std::string::npos);
  // Creating the report would have emptied the catalogue, so the name must be refused before the
  // file is touched.
  EXPECT_EQ(m.file("LIB.DAT"), kCatalogue);
}

// `report` is the failure line expected on the screen, not text of the report file.
struct NameCase {
  const char* input;
  const char* report;
};

TEST_F(CompareCycle, ReportNamesThatNoChannelTakesEndTheRunAt460) {
  // The first empty reply accepts the default catalogue. Devices fail by what they can do or
  // whether they are there; the file names fail by their form: eleven characters before the dot,
  // none before it, or a drive of two letters.
  const NameCase cases[] = {
      {"\nKYBD:\n", "Bad file mode in line 460"},
      {"\ncom1:\n", "Device Unavailable in line 460"},
      {"\nCAS1:\n", "Device Unavailable in line 460"},
      {"\nTOOLONGNAME.TXT\n", "Bad file number in line 460"},
      {"\n.HIDDEN\n", "Bad file number in line 460"},
      {"\nAB:REP.TXT\n", "Bad file number in line 460"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.input);
    FakeMachine& m = machine(c.input);
    EXPECT_EQ(m.run(), 1);
    EXPECT_NE(m.screen().find(std::string("\n\n") + c.report + "\n\n"), std::string::npos);
  }
}

TEST_F(CompareCycle, CompareFileNamesThatCannotBeReadEndTheRunForTheirStep) {
  // KYBD: differs from the other names: it can be opened, and the run fails only at step 700. The
  // reply 0 is an ordinary file name that does not exist.
  const NameCase cases[] = {
      {"\n\nKYBD:\n8\n", "Illegal function call in line 700"},
      {"\n\nSCRN:\n8\n", "Bad file mode in line 570"},
      {"\n\nLPT1:\n8\n", "Bad file mode in line 570"},
      {"\n\nCOM2:\n8\n", "Device Unavailable in line 570"},
      {"\n\n0\n8\n", "File not found in line 570"},
      {"\n\nTOOLONGNAME.DIR\n8\n", "Bad file number in line 570"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.input);
    FakeMachine& m = machine(c.input);
    EXPECT_EQ(m.run(), 1);
    EXPECT_NE(m.screen().find(std::string("\n\n") + c.report + "\n\n"), std::string::npos)
        << m.screen();
    std::string report = m.file("REP.TXT");
    // Only the start is compared, because the KYBD: case has already written its heading when it
    // fails, while the others stop right after the opening text.
    EXPECT_EQ(report.substr(0, 9), "opening\r\n");
    EXPECT_NE(report.find('\x1A'), std::string::npos);
  }
}

TEST_F(CompareCycle, DriveLetterIsIgnoredAndNamesWithoutDotMayBeLong) {
  FakeMachine& m = machine("\nB:REPORTFORDECEMBER\nA:DISK.DIR\n8\n\n");
  m.files.setFile("DISK.DIR", "X.BAS\r\n");
  EXPECT_EQ(m.run(), 0);
  // The report is found under its name without B:, and all 17 characters of it are kept because
  // there is no dot. The found line shows that A:DISK.DIR was read as DISK.DIR.
  EXPECT_NE(m.file("REPORTFORDECEMBER").find("X.BAS  ..."), std::string::npos);
}

}  // namespace
}  // namespace merv
