// A report file that another run holds is refused at step 460 and left as it is.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/fake_machine.h"
#include "support/report_lines.h"

namespace merv {
namespace {

TEST(HeldReport, AReportThatAnotherRunHoldsIsRefusedAt460AndKept) {
  testing::FakeMachine machine("\n\nONE.LST\n12\n\n");
  machine.files.setFile("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT"}));
  machine.files.setFile("LIB.DAT", "ALPHA    DAT  first entry       \r\n");
  machine.files.setFile("ONE.LST", "ALPHA.DAT\r\n");
  std::unique_ptr<OutputFile> otherRun = machine.files.createForWriting("REP.TXT");
  otherRun->append("the other run's report");
  EXPECT_EQ(machine.run(), 1);
  EXPECT_TRUE(machine.screen().ends_with(testing::reportPrompt("REP.TXT") +
                                         "\n\nFile already open in line 460\n\n"))
      << machine.screen();
  EXPECT_EQ(machine.file("REP.TXT"), "the other run's report");
}

}  // namespace
}  // namespace merv
