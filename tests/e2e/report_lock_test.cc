// A report file is held by its run from step 460 to the end: a second run on the same report
// is refused there with "File already open" and leaves the file as it was; once the first run
// has ended, the report is free again.

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/terminal_session.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::TemporaryDirectory;

const std::string kMerv = MERV_EXECUTABLE;
const std::string kAnswers = "\n\nONE.LST\n12\n\n";

void writeMachine(const TemporaryDirectory& dir) {
  dir.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT", "opening", "closing"}));
  dir.write("LIB.DAT", "ALPHA    DAT  first entry       \r\n");
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "ALPHA.DAT\r\n";
  dir.write("ONE.LST", lines);
}

TEST(ReportLock, ASecondRunOnTheSameReportIsRefusedAndTheFileKept) {
  TemporaryDirectory dir;
  writeMachine(dir);
  testing::TerminalSession first(dir.path());
  ASSERT_TRUE(first.answer({{testing::cataloguePrompt("LIB.DAT"), "\r"},
                            {testing::reportPrompt("REP.TXT"), "\r"},
                            {testing::kCompareFilePrompt, "ONE.LST\r"},
                            {testing::kSignificantCharsPrompt, "12\r"},
                            {"to STOP - ? ", ""}}));
  const std::string held = dir.read("REP.TXT");
  ASSERT_FALSE(held.empty());

  auto second = testing::runProcess(kMerv, {}, kAnswers, dir.path());
  EXPECT_EQ(second.exitStatus, 1);
  EXPECT_TRUE(second.out.ends_with(testing::reportPrompt("REP.TXT") +
                                   "\n\nFile already open in line 460\n\n"))
      << second.out;
  EXPECT_EQ(dir.read("REP.TXT"), held);

  first.type("\r");
  EXPECT_EQ(first.exitStatus(), 0);
  std::string report = testing::reportText(dir.read("REP.TXT"));
  EXPECT_TRUE(report.starts_with("opening\r\nMERV - TRAVEN")) << report;
  EXPECT_TRUE(report.ends_with("\f\r\nclosing\r\n")) << report;
  EXPECT_EQ(report.find("MERV - TRAVEN", 20), std::string::npos) << "a second heading";

  auto third = testing::runProcess(kMerv, {}, kAnswers, dir.path());
  EXPECT_EQ(third.exitStatus, 0);
}

}  // namespace
}  // namespace merv
