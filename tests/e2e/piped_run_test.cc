// The real executable with piped input: the bytes it shows, the report it writes and its exit
// status.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/process.h"
#include "support/transcript.h"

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
  EXPECT_EQ(version.out.rfind("merv ", 0), 0u);
}

TEST(PipedRun, AnyOtherArgumentIsRefusedWithExitTwoAndOpensNothing) {
  TemporaryDirectory dir;
  auto result = runProcess(kMerv, {"LIB.DAT"}, "", dir.path());
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PipedRun, ShowsBannerAndPromptAndEndsWithBreakWhenInputRunsOut) {
  TemporaryDirectory dir;
  dir.write("merv.par", "34,32,80\r\nLIB.DAT\r\n");
  auto result = runProcess(kMerv, {}, "", dir.path());
  EXPECT_EQ(result.exitStatus, 130);
  EXPECT_EQ(result.out,
            testing::bannerText() + "\n" + testing::cataloguePrompt("LIB.DAT") + "\n*Break*\n");
}

TEST(PipedRun, StopEndsWithExitZeroAndTheReportHasItsEndMark) {
  TemporaryDirectory dir;
  dir.write("merv.par", "34,32,80\r\nLIB.DAT\r\nREP.TXT\r\nhello\r\nbye\r\n");
  auto result = runProcess(kMerv, {}, "\r\n\r\n\r\n12\r\n", dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("\nSTOP in line 560\n\n"), std::string::npos);
  std::string report = dir.read("REP.TXT");
  ASSERT_EQ(report.size(), 128u);
  EXPECT_EQ(report.substr(0, 15), std::string("hello\r\nbye\r\n\x1A\0\0", 15));
}

TEST(PipedRun, FatalFailureGivesItsReportAndExitOne) {
  TemporaryDirectory dir;
  dir.write("merv.par", "34,32,80\r\nLIB.DAT\r\nREP.TXT\r\n");
  auto result = runProcess(kMerv, {}, "\n\nNOSUCH.DIR\n8\n", dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.out.find("NOSUCH.DIR\n" + testing::kSignificantCharsPrompt +
                            "8\n\nFile not found in line 570\n\n"),
            std::string::npos);
  EXPECT_EQ(dir.read("REP.TXT").size(), 128u);
}

}  // namespace
}  // namespace merv
