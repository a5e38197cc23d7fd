// Faults of the machine injected through the fakes, over whole runs: every way a run can end
// shows its line, leaves the report as far as it was written and gives its exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_machine.h"
#include "support/transcript.h"
#include "failure/failure.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::FakeMachine;
using testing::foundLine;
using testing::furtherEntry;
using testing::heading;
using testing::reportText;

const std::string kEntryLine = "COMMAND  COM      512   3-08-85   1:10p";
const std::string kFirstEntry = "COMMAND  COM first              ";
const std::string kSecondEntry = "COMMAND  COM second             ";
const std::string kCatalogue = kFirstEntry + "\r\n" + kSecondEntry + "\r\n";
// A passed-through line, a line found twice and a line not found.
const std::string kCompareFile =
    " Volume in drive A\r\n" + kEntryLine + "\r\n" + "MISSING.BAS\r\n";

std::string parameterFile(const std::string& openingText) {
  return testing::parameterFile({"LIB.DAT", "REP.TXT", openingText, "closing"});
}

// A machine with merv.par, the catalogue LIB.DAT and the compare file DISK.DIR.
std::unique_ptr<FakeMachine> machine(const std::string& input,
                                     const std::string& openingText = "opening",
                                     const std::string& compareFile = kCompareFile) {
  auto m = std::make_unique<FakeMachine>(input, true);
  m->files.setFile("merv.par", parameterFile(openingText));
  m->files.setFile("LIB.DAT", kCatalogue);
  m->files.setFile("DISK.DIR", compareFile);
  return m;
}

// Bytes that the files other than the report hold.
std::uint64_t bytesBesideTheReport(const FakeMachine& m) {
  std::uint64_t held = 0;
  for (const char* name : {"merv.par", "LIB.DAT", "DISK.DIR"}) held += m.file(name).size();
  return held;
}


std::string failureLine(int failure, int step) {
  return std::string(failureMessage(failure)) + " in line " + std::to_string(step);
}

// The screen ends with the report line between empty lines, and shows no other report.
void expectFailureShown(const FakeMachine& m, const std::string& line) {
  const std::string& screen = m.screen();
  EXPECT_TRUE(screen.ends_with("\n\n" + line + "\n\n")) << screen;
  EXPECT_EQ(screen.find(" in line "), screen.rfind(" in line ")) << screen;
}

// A report file closed at the end of the run: whole blocks, with the end mark.
void expectClosedReport(const FakeMachine& m, const std::string& text) {
  std::string report = m.file("REP.TXT");
  EXPECT_EQ(report.size() % 128, 0u);
  EXPECT_NE(report.find('\x1A'), std::string::npos) << "no end mark";
  EXPECT_EQ(reportText(report), text);
}

// Where a fault meets the report: the byte `into` bytes behind the start of `anchor`, which
// the step `step` writes.
struct Target {
  int step;
  std::string anchor;
  std::size_t into;
};

const Target kTargets[] = {
    {550, "\r\n", 0},  // the line end of an empty opening text
    {610, "MERV - TRAVEN", 0},
    {620, "Sorted random", 0},
    {630, "      Compare", 0},
    {640, "       Output", 0},
    {650, " # of", 0},
    {660, " 12 \r\n \r\n", 6},
    {1190, " Volume", 0},
    {970, kEntryLine, 0},
    {1000, "....", 0},
    {1020, kFirstEntry, 0},
    {1040, kFirstEntry + "\r", 32},
    {1070, "MISSING.BAS\r", 11},
    {700, "\f", 0},
    {560, "closing", 0},
};

// Where the target lies in the report of a run without faults that had no opening text.
std::size_t targetOffset(const std::string& report, const Target& target) {
  std::size_t start = report.find(target.anchor);
  EXPECT_NE(start, std::string::npos) << target.anchor;
  return start + target.into;
}

// The room a failing disk leaves beyond the whole blocks it keeps: the block written only in
// part is cut off again.
constexpr std::size_t kPartOfABlock = 50;

struct DiskFault {
  const char* name;
  int failure;
  bool capacity;  // a full disk rather than a write that fails
};

// A disk that fails at the block that the target's byte fills: the opening text puts that
// byte last in its block, so the block is filled by the target's step; the report keeps the
// whole blocks before it, without end mark.
TEST(FaultInjection, DiskReportFailureNamesTheStepThatFilledTheBlockAndKeepsTheBlocksBefore) {
  const DiskFault faults[] = {
      {"disk full", kDiskFull, true},
      {"write protected", kDiskWriteProtect, false},
      {"not ready", kDiskNotReady, false},
      {"media error", kDiskMediaError, false},
  };
  const std::string input = "\n\nDISK.DIR\n12\n\n";
  auto probe = machine(input, "");
  ASSERT_EQ(probe->run(), 0);
  for (const Target& target : kTargets) {
    std::size_t offset = targetOffset(probe->file("REP.TXT"), target);
    std::size_t padding = (127 - offset % 128) % 128;
    std::size_t keptBlocks = (offset + padding) / 128;
    auto padded = machine(input, std::string(padding, 'o'));
    ASSERT_EQ(padded->run(), 0);
    std::string whole = padded->file("REP.TXT");
    for (const DiskFault& fault : faults) {
      SCOPED_TRACE(std::string(fault.name) + " at step " + std::to_string(target.step));
      auto m = machine(input, std::string(padding, 'o'));
      if (fault.capacity) {
        m->files.setCapacity(bytesBesideTheReport(*m) + keptBlocks * 128 + kPartOfABlock);
      } else {
        m->files.failWrites(fault.failure, keptBlocks * 128 + kPartOfABlock);
      }
      EXPECT_EQ(m->run(), 1);
      expectFailureShown(*m, failureLine(fault.failure, target.step));
      EXPECT_EQ(m->file("REP.TXT"), whole.substr(0, keptBlocks * 128));
    }
  }
}

TEST(FaultInjection, PrinterFailureAtAnyByteNamesTheStepThatWasPrinting) {
  const std::pair<PrinterStatus, int> faults[] = {
      {PrinterStatus::OutOfPaper, kOutOfPaper},
      {PrinterStatus::DeviceFault, kDeviceFault},
      {PrinterStatus::Timeout, kDeviceTimeout},
  };
  const std::string input = "\nLPT2:\nDISK.DIR\n12\n\n";
  auto probe = machine(input, "");
  ASSERT_EQ(probe->run(), 0);
  const std::string& paper = probe->printer2.printed();
  for (const Target& target : kTargets) {
    std::size_t offset = targetOffset(paper, target);
    for (const auto& [status, failure] : faults) {
      SCOPED_TRACE(failureLine(failure, target.step));
      auto m = machine(input, "");
      m->printer2.failAfter(offset, status);
      EXPECT_EQ(m->run(), 1);
      expectFailureShown(*m, failureLine(failure, target.step));
      EXPECT_EQ(m->printer2.printed(), paper.substr(0, offset));
    }
  }
}

// A report larger than the blocks held back is written in several parts; a full disk in a
// later part keeps every whole block before the one that did not fit. The last block, with
// the end mark, is written by the close after the stop notice, which the failure follows.
TEST(FaultInjection, DiskFullDeepInALongReportKeepsEveryWholeBlockBeforeIt) {
  std::string lines;
  for (int i = 0; i < 3000; ++i) {
    lines += " passed-through line number " + std::to_string(i) + "\r\n";
  }
  const std::string input = "\n\nDISK.DIR\n12\n\n";
  auto probe = machine(input, "opening", lines);
  ASSERT_EQ(probe->run(), 0);
  std::string whole = probe->file("REP.TXT");
  std::size_t blocks = whole.size() / 128;
  ASSERT_GT(blocks, 600u);
  const std::string inTheLines = "\n\n" + failureLine(kDiskFull, 1190) + "\n\n";
  const std::pair<std::size_t, std::string> cases[] = {
      {511, inTheLines},
      {512, inTheLines},
      {600, inTheLines},
      {blocks - 1, "\nSTOP in line 560\n\n\n" + failureLine(kDiskFull, 560) + "\n\n"},
  };
  for (const auto& [kept, screenEnd] : cases) {
    SCOPED_TRACE(kept);
    auto m = machine(input, "opening", lines);
    m->files.setCapacity(bytesBesideTheReport(*m) + kept * 128 + kPartOfABlock);
    EXPECT_EQ(m->run(), 1);
    EXPECT_TRUE(m->screen().ends_with(screenEnd)) << m->screen();
    EXPECT_EQ(m->file("REP.TXT"), whole.substr(0, kept * 128));
  }
}

// Lines of `length` bytes with their CR LF, passed through.
std::string passedLines(std::size_t length, int count) {
  std::string line = " " + std::string(length - 3, 'x') + "\r\n";
  std::string lines;
  for (int i = 0; i < count; ++i) lines += line;
  return lines;
}

struct ReadCase {
  const char* name;
  std::size_t lineLength;
  int linesRead;  // lines in the report before the fault
  int step;
};

// The compare file is read in chunks of 64 KiB: a chunk that begins with a line is read by
// the end test, one that begins inside a line by the line read.
TEST(FaultInjection, CompareFileReadErrorEndsTheRunForTheEndTestOrTheLineRead) {
  const ReadCase cases[] = {
      {"chunk at a line start", 128, 512, 700},
      {"chunk inside a line", 100, 655, 710},
  };
  for (const ReadCase& c : cases) {
    for (int failure : {kDiskMediaError, kDiskNotReady}) {
      SCOPED_TRACE(std::string(c.name) + ", " + failureLine(failure, c.step));
      auto m = machine("\n\nDISK.DIR\n12\n\n", "opening", passedLines(c.lineLength, 800));
      m->files.failReads("DISK.DIR", failure, 65536);
      EXPECT_EQ(m->run(), 1);
      expectFailureShown(*m, failureLine(failure, c.step));
      expectClosedReport(*m, "opening\r\n" + heading("DISK.DIR", " 12 ") +
                                 passedLines(c.lineLength, c.linesRead));
    }
  }
}

TEST(FaultInjection, CatalogueReadErrorEndsTheRunForTheFetch) {
  for (int failure : {kDiskMediaError, kDiskNotReady}) {
    SCOPED_TRACE(failure);
    auto m = machine("\n\nDISK.DIR\n12\n\n");
    m->files.failReads("LIB.DAT", failure);
    EXPECT_EQ(m->run(), 1);
    expectFailureShown(*m, failureLine(failure, 1540));
    expectClosedReport(*m, "opening\r\n" + heading("DISK.DIR", " 12 ") + " Volume in drive A\r\n");
  }
}

// A clock that gives the date of the report heading and, when asked for it, puts new bytes
// into the catalogue: another process that changes the file after the record count and
// before the first fetch of the compare file.
class ChangingClock final : public Clock {
 public:
  ChangingClock(MemoryFileSystem& files, std::string bytes)
      : files_(files), bytes_(std::move(bytes)) {}
  CalendarDate today() const override {
    files_.setFile("LIB.DAT", bytes_);
    return CalendarDate{1986, 3, 5};
  }

 private:
  MemoryFileSystem& files_;
  std::string bytes_;
};

// The fetches read the records as the count left them or as the file is now, the bytes it no
// longer holds as 00h; either way the run goes on to its stop.
TEST(FaultInjection, CatalogueChangedDuringACompareFileNeverBreaksTheRun) {
  const std::string asCounted = foundLine(kEntryLine, kFirstEntry) + furtherEntry(kSecondEntry);
  const std::string notFound = kEntryLine + "\r\n";
  struct ChangeCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> entryLines;  // the report lines of kEntryLine that may result
  };
  const ChangeCase cases[] = {
      {"truncated to nothing", "", {asCounted, notFound}},
      {"cut inside the first record", kCatalogue.substr(0, 20),
       {asCounted, foundLine(kEntryLine, kFirstEntry.substr(0, 20) + std::string(12, '\0'))}},
      {"grown by a record", kCatalogue + kFirstEntry + "\r\n", {asCounted}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = machine("\n\nDISK.DIR\n12\n\n");
    ChangingClock clock(m->files, c.bytes);
    Platform platform{m->files, m->display, m->keyboard,
                      {&m->printer1, &m->printer2, &m->printer3}, clock};
    EXPECT_EQ(runMerv(platform), 0);
    EXPECT_TRUE(m->screen().ends_with("\nSTOP in line 560\n\n"));
    std::string report = m->file("REP.TXT");
    expectClosedReport(*m, reportText(report));
    std::size_t start = report.find(kEntryLine);
    ASSERT_NE(start, std::string::npos);
    std::string entry = report.substr(start, report.find("MISSING.BAS") - start);
    EXPECT_NE(std::find(c.entryLines.begin(), c.entryLines.end(), entry), c.entryLines.end())
        << entry;
  }
}

// A signal that ends the run (SIGTERM, SIGHUP) comes while the compare file is worked
// through: the run ends at the next end test as at the break. The blocks held back are written
// first; a disk that cannot take them is the failure that is shown instead.
TEST(FaultInjection, TerminationDuringTheLinesClosesTheReportOrShowsTheDiskThatFilled) {
  std::string closed = "opening\r\n" + heading("DISK.DIR", " 12 ") + "\x1A";
  closed.resize(256, '\0');
  struct TerminationCase {
    const char* name;
    bool diskFull;
    int status;
    std::string screenEnd;
    std::string report;
  };
  const TerminationCase cases[] = {
      {"room enough", false, 130, testing::recordCount(2) + "\n*Break*\n", closed},
      {"disk full", true, 1, "\n\n" + failureLine(kDiskFull, 630) + "\n\n", ""},
  };
  for (const TerminationCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = machine("\n\nDISK.DIR\n12\n\n");
    m->keyboard.requestTermination();
    if (c.diskFull) m->files.setCapacity(bytesBesideTheReport(*m));
    EXPECT_EQ(m->run(), c.status);
    EXPECT_TRUE(m->screen().ends_with(c.screenEnd)) << m->screen();
    EXPECT_EQ(m->file("REP.TXT"), c.report);
  }
}

struct CloseCase {
  const char* name;
  std::string input;
  std::string notice;  // the notice of the end that the run came to
  std::string text;    // the report as written
};

// A close that fails (the last block written, the file not closed cleanly) is shown after the
// notice; the run still ends, as a failure, and the report holds everything written.
TEST(FaultInjection, FailureWhileClosingTheReportIsShownAndTheRunStillEnds) {
  const CloseCase cases[] = {
      {"stop", "\n\nDISK.DIR\n12\n\n", "\nSTOP in line 560\n",
       "opening\r\n" + heading("DISK.DIR", " 12 ")},
      {"fatal failure", "\n\nGONE.DIR\n12\n", "\nFile not found in line 570\n", "opening\r\n"},
      {"break", "\n\nDISK.DIR\n12\n", "\n*Break*\n", "opening\r\n" + heading("DISK.DIR", " 12 ")},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = machine(c.input);
    m->files.failClose(kDiskMediaError);
    EXPECT_EQ(m->run(), 1);
    std::size_t notice = m->screen().rfind(c.notice);
    ASSERT_NE(notice, std::string::npos) << m->screen();
    EXPECT_NE(m->screen().find("\nDisk Media Error in line ", notice), std::string::npos)
        << m->screen();
    EXPECT_TRUE(m->screen().ends_with("\n\n")) << m->screen();
    EXPECT_TRUE(reportText(m->file("REP.TXT")).starts_with(c.text));
    EXPECT_NE(m->file("REP.TXT").find('\x1A'), std::string::npos);
  }
}

struct FatalCase {
  const char* name;
  std::string input;
  std::function<void(FakeMachine&)> prepare;
  std::string line;                 // the failure report
  std::optional<std::string> text;  // the report file's text; nothing when there is no file
};

auto nothing = [](FakeMachine&) {};
auto withParameters(const std::string& parameters) {
  return [parameters](FakeMachine& m) { m.files.setFile("merv.par", parameters); };
}
auto failingOpen(const std::string& name, int failure) {
  return [name, failure](FakeMachine& m) { m.files.failOpen(name, failure); };
}

// Each fatal failure that the fakes can produce outside the report's writes and the reads
// above, with the report it leaves.
TEST(FaultInjection, EveryFatalFailureShowsItsStepAndLeavesTheReportAsWritten) {
  const std::string opened = "opening\r\n";
  const std::string headed = opened + heading("DISK.DIR", " 12 ");
  std::string bigCatalogue;
  for (int i = 0; i < 258; ++i) bigCatalogue += std::string(32767, i < 257 ? ' ' : 'Z');
  const FatalCase cases[] = {
      {"default report name too long", "\n",
       withParameters(testing::parameterFile({"LIB.DAT", std::string(27, 'R')})),
       "Illegal function call in line 440", std::nullopt},
      {"report name not acceptable", "\nNINECHARS.TXT\n", nothing, "Bad file number in line 460",
       std::nullopt},
      {"keyboard as report", "\nKYBD:\n", nothing, "Bad file mode in line 460", std::nullopt},
      {"catalogue as report", "\nLIB.DAT\n", nothing, "File already open in line 460",
       std::nullopt},
      {"report cannot be created", "\nNODIR/REP.TXT\n", nothing, "Too many files in line 460",
       std::nullopt},
      {"communication port as report", "\nCOM1:\n", nothing, "Device Unavailable in line 460",
       std::nullopt},
      {"write-protected report", "\n\n", failingOpen("REP.TXT", kDiskWriteProtect),
       "Disk Write Protect in line 460", std::nullopt},
      {"report drive not ready", "\n\n", failingOpen("REP.TXT", kDiskNotReady),
       "Disk not Ready in line 460", std::nullopt},
      {"report media error", "\n\n", failingOpen("REP.TXT", kDiskMediaError),
       "Disk Media Error in line 460", std::nullopt},
      {"compare file missing", "\n\nGONE.DIR\n12\n", nothing, "File not found in line 570",
       opened},
      {"compare file name not acceptable", "\n\nNINECHARS.DIR\n12\n", nothing,
       "Bad file number in line 570", opened},
      {"screen as compare file", "\n\nSCRN:\n12\n", nothing, "Bad file mode in line 570", opened},
      {"printer as compare file", "\n\nLPT1:\n12\n", nothing, "Bad file mode in line 570",
       opened},
      {"cassette as compare file", "\n\nCAS1:\n12\n", nothing, "Device Unavailable in line 570",
       opened},
      {"compare drive not ready", "\n\nDISK.DIR\n12\n", failingOpen("DISK.DIR", kDiskNotReady),
       "Disk not Ready in line 570", opened},
      {"compare media error", "\n\nDISK.DIR\n12\n", failingOpen("DISK.DIR", kDiskMediaError),
       "Disk Media Error in line 570", opened},
      {"keyboard as compare file", "\n\nKYBD:\n12\n", nothing,
       "Illegal function call in line 700", opened + heading("KYBD:", " 12 ")},
      {"negative significant characters", "\n\nDISK.DIR\n-1\n", nothing,
       "Illegal function call in line 810",
       opened + heading("DISK.DIR", "-1 ") + " Volume in drive A\r\n"},
      {"line width below -0.5", "\n\nDISK.DIR\n12\n",
       withParameters("34,32,-1\r\nLIB.DAT\r\nREP.TXT\r\nopening\r\n"),
       "Illegal function call in line 960", headed + " Volume in drive A\r\n"},
      {"dot leader too long", "\n\nDISK.DIR\n12\n",
       withParameters("34,32,40000\r\nLIB.DAT\r\nREP.TXT\r\nopening\r\n"),
       "Overflow in line 1000", headed + " Volume in drive A\r\n" + kEntryLine + "  "},
      {"entry column too far", "\n\nDISK.DIR\n12\n",
       withParameters("34,32,32763\r\nLIB.DAT\r\nREP.TXT\r\nopening\r\n"),
       "Overflow in line 1020",
       headed + " Volume in drive A\r\n" + kEntryLine + "  " +
           std::string(32763 - kEntryLine.size() + 1, '.')},
      {"record length 0", "\n\nDISK.DIR\n12\n",
       withParameters("0,32,80\r\nLIB.DAT\r\nREP.TXT\r\nopening\r\n"),
       "Division by zero in line 1300", opened},
      {"32768 records", "\n\nDISK.DIR\n12\n",
       [](FakeMachine& m) { m.files.setFile("LIB.DAT", std::string(34 * 32768, ' ')); },
       "Overflow in line 1300", opened},
      {"record beyond 8 MiB", "\n\nDISK.DIR\n12\n",
       [&bigCatalogue](FakeMachine& m) {
         m.files.setFile("merv.par", "32767,32,80\r\nLIB.DAT\r\nREP.TXT\r\nopening\r\n");
         m.files.setFile("LIB.DAT", bigCatalogue);
         m.files.setFile("DISK.DIR", "ZZZZZZZZ.ZZZ\r\n");
       },
       "Illegal function call in line 1540", opened + heading("DISK.DIR", " 12 ")},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = machine(c.input);
    c.prepare(*m);
    EXPECT_EQ(m->run(), 1);
    expectFailureShown(*m, c.line);
    if (c.text) {
      expectClosedReport(*m, *c.text);
    } else {
      EXPECT_FALSE(m->files.exists("REP.TXT"));
    }
  }
}

// While start-up is guarded a catalogue that cannot be opened costs only the message; the
// next reply (the default name) goes on to an ordinary run.
TEST(FaultInjection, CatalogueThatCannotBeOpenedLeadsBackToItsPrompt) {
  const std::pair<const char*, std::function<void(FakeMachine&)>> cases[] = {
      {"NINECHARS.DAT", nothing},
      {"KYBD:", nothing},
      {"LPT1:", nothing},
      {"COM2:", nothing},
      {"NODIR/LIB.DAT", nothing},
      {"WP.DAT", failingOpen("WP.DAT", kDiskWriteProtect)},
      {"NR.DAT", failingOpen("NR.DAT", kDiskNotReady)},
      {"ME.DAT", failingOpen("ME.DAT", kDiskMediaError)},
  };
  for (const auto& [name, prepare] : cases) {
    SCOPED_TRACE(name);
    auto m = machine(std::string(name) + "\n\n\n\n12\n");
    prepare(*m);
    EXPECT_EQ(m->run(), 0);
    EXPECT_NE(m->screen().find(testing::cataloguePrompt("LIB.DAT") + name +
                               "\nno MERV.PAR file found\n\n\n" +
                               testing::cataloguePrompt("LIB.DAT") + "\n"),
              std::string::npos)
        << m->screen();
    EXPECT_TRUE(m->screen().ends_with("\nSTOP in line 560\n\n"));
    expectClosedReport(*m, "opening\r\nclosing\r\n");
  }
}

}  // namespace
}  // namespace merv
