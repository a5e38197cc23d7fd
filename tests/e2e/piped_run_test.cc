// The real executable with piped input: the bytes it shows, the report it writes and its exit
// status.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "support/process.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::runProcess;
using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;

TEST(PipedRun, HelpAndVersionPrintAndExitZero) {
  TemporaryDirectory dir;
  auto help = runProcess(kMerv, {"--help"}, "", dir.path());
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("Usage: merv"), std::string::npos);
  auto version = runProcess(kMerv, {"--version"}, "", dir.path());
  EXPECT_EQ(version.exitStatus, 0);
  // Searching backwards from position 0 can match only at the very start, so this asks that the
  // output begin with "merv ".
  EXPECT_EQ(version.out.rfind("merv ", 0), 0u);
}

// A lone file name is no complete scripted run. The refusal is a single line on standard error,
// and the empty directory shows that neither a report nor a parameter file was created.
TEST(PipedRun, AnyOtherArgumentIsRefusedWithExitTwoAndOpensNothing) {
  TemporaryDirectory dir;
  auto result = runProcess(kMerv, {"LIB.DAT"}, "", dir.path());
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The input is empty, so it ends at the first question; 130 is the shell's customary status for an
// interrupted program.
TEST(PipedRun, ShowsBannerAndPromptAndEndsWithBreakWhenInputRunsOut) {
  TemporaryDirectory dir;
  dir.write("merv.par", testing::parameterFile({"LIB.DAT"}));
  auto result = runProcess(kMerv, {}, "", dir.path());
  EXPECT_EQ(result.exitStatus, 130);
  EXPECT_EQ(result.out,
            testing::bannerText() + "\n" + testing::cataloguePrompt("LIB.DAT") + "\n*Break*\n");
}

// Two empty answers take the catalogue and report names from merv.par, and the third, at the
// compare file question, ends the run once the 12 is read. LIB.DAT is never written here, so such
// a run must not need it.
TEST(PipedRun, StopEndsWithExitZeroAndTheReportHasItsEndMark) {
  TemporaryDirectory dir;
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT", "hello", "bye"}));
  auto result = runProcess(kMerv, {}, "\r\n\r\n\r\n12\r\n", dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("\nSTOP in line 560\n\n"), std::string::npos);
  std::string report = dir.read("REP.TXT");
  ASSERT_EQ(report.size(), 128u);
  // The texts take 7 + 5 bytes and the end mark one, which leaves two bytes of the zero padding to
  // compare. The length 15 must be given, or the string would end at the first zero byte.
  EXPECT_EQ(report.substr(0, 15), std::string("hello\r\nbye\r\n\x1A\0\0", 15));
}

// The 8 is shown before the failure, so the files are not opened until both answers are in. The
// report, open by then, must still be closed as one whole block of 128 bytes.
TEST(PipedRun, FatalFailureGivesItsReportAndExitOne) {
  TemporaryDirectory dir;
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT"}));
  auto result = runProcess(kMerv, {}, "\n\nNOSUCH.DIR\n8\n", dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.out.find("NOSUCH.DIR\n" + testing::kSignificantCharsPrompt +
                            "8\n\nFile not found in line 570\n\n"),
            std::string::npos);
  EXPECT_EQ(dir.read("REP.TXT").size(), 128u);
}

// Today's local date as the report heading writes it.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Ten characters of date and the terminating zero; in a smaller buffer strftime would leave the
  // contents unspecified.
  char text[11];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

TEST(PipedRun, ReportAndScreenOfOneCompareFileByteForByte) {
  TemporaryDirectory dir;
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT", "opening", "closing"}));
  // The entry is padded to 32 characters, since the found line in the report shows it at full
  // width.
  const std::string entry = "ALERT    BAS alarm clock        ";
  dir.write("LIB.DAT", entry + "\r\n" + "BRICKS   BAS wall game          \r\n");
  const std::string found = "ALERT    BAS     1122  11-25-98  11:17a";
  const std::string missing = "MISSING  BAS      100   1-01-98  12:00p";
  // The three lines cover one passed through, one found and one not found. The end mark closes the
  // listing and must not be copied: the report has only its own, after the closing text.
  dir.write("DISK.DIR", " Volume in drive A is TEST\r\n" + found + "\r\n" + missing + "\r\n\x1A");
  // The date is taken on both sides of the run, so that a run crossing midnight passes with either
  // day in its heading.
  std::string before = today();
  auto result = runProcess(kMerv, {}, "\n\nDISK.DIR\n12\n\n", dir.path());
  std::string after = today();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, testing::bannerText() + "\n" + testing::cataloguePrompt("LIB.DAT") + "\n" +
                            testing::reportPrompt("REP.TXT") + "\n" + testing::kCompareFilePrompt +
                            "DISK.DIR\n" + testing::kSignificantCharsPrompt + "12\n" +
                            testing::recordCount(2) + "\n" + testing::kNextFilePrompt + "\n" +
                            "\nSTOP in line 560\n\n");
  auto report = [&](const std::string& date) {
    std::string text = "opening\r\n" + testing::heading("DISK.DIR", " 12 ", date) +
                       " Volume in drive A is TEST\r\n" + testing::foundLine(found, entry) +
                       missing + "\r\n\f\r\nclosing\r\n\x1A";
    // Rounds up to whole blocks of 128 and fills with zero bytes: 129 becomes 256, while 128 stays
    // as it is.
    text.resize((text.size() + 127) / 128 * 128, '\0');
    return text;
  };
  std::string written = dir.read("REP.TXT");
  EXPECT_TRUE(written == report(before) || written == report(after)) << written;
}

}  // namespace
}  // namespace merv
