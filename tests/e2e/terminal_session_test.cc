// The real executable on a pseudo-terminal: keys decoded from the terminal's sequences, keys
// typed before merv starts, the break from Ctrl-C and from SIGTERM, and the terminal as it
// was after every way out.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/process.h"
#include "support/terminal_session.h"
#include "support/transcript.h"

namespace merv {
namespace {

using testing::TerminalSession;

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("merv.par", "34,32,80\r\nLIB.DAT\r\nREP.TXT\r\n");
    dir_.write("LIB.DAT", "ALPHA    DAT  first entry       \r\n"
                          "BETA     DAT  second entry      \r\n");
  }
  testing::TemporaryDirectory dir_;
};

constexpr std::string_view kLeft = "\x1B[D";
constexpr std::string_view kIns = "\x1B[2~";
constexpr std::string_view kBackspace = "\x7F";

TEST_F(TerminalRun, EditedReplyIsUsedAndCtrlCBreaksWithTheTerminalRestored) {
  TerminalSession merv(dir_.path());
  ASSERT_TRUE(merv.started());
  ASSERT_TRUE(merv.waitFor(testing::cataloguePrompt("LIB.DAT")));
  merv.type("\r");
  ASSERT_TRUE(merv.waitFor(testing::reportPrompt("REP.TXT")));
  // REXRT.TXTQ, Backspace, seven times Left, P over the X, Ins, O pushed in: REPORT.TXT.
  std::string keys = "REXRT.TXTQ" + std::string(kBackspace);
  for (int i = 0; i < 7; ++i) keys += kLeft;
  keys += "P" + std::string(kIns) + "O\r";
  merv.type(keys);
  ASSERT_TRUE(merv.waitFor(testing::kCompareFilePrompt));
  merv.type("\x03");
  EXPECT_EQ(merv.exitStatus(), 130);
  EXPECT_NE(merv.screen().find(testing::kCompareFilePrompt + "\n*Break*\n"), std::string::npos)
      << merv.screen();
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "REPORT.TXT"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "REXRT.TXT"));
  EXPECT_NE(dir_.read("REPORT.TXT").find('\x1A'), std::string::npos) << "no end mark";
  EXPECT_TRUE(merv.attributesRestored());
}

TEST_F(TerminalRun, SigtermAtAPromptEndsAsTheBreakWithTheTerminalRestored) {
  TerminalSession merv(dir_.path());
  ASSERT_TRUE(merv.started());
  ASSERT_TRUE(merv.waitFor(testing::cataloguePrompt("LIB.DAT")));
  kill(merv.pid(), SIGTERM);
  EXPECT_EQ(merv.exitStatus(), 130);
  EXPECT_NE(merv.screen().find(testing::cataloguePrompt("LIB.DAT") + "\n*Break*\n"),
            std::string::npos)
      << merv.screen();
  EXPECT_TRUE(merv.attributesRestored());
}

TEST_F(TerminalRun, CtrlZSuspendsWithTheTerminalRestoredAndRawModeComesBackOnContinue) {
  TerminalSession merv(dir_.path());
  ASSERT_TRUE(merv.started());
  ASSERT_TRUE(merv.waitFor(testing::cataloguePrompt("LIB.DAT")));
  merv.type("\x1A");
  ASSERT_TRUE(merv.waitUntilStopped());
  EXPECT_TRUE(merv.attributesRestored());
  kill(merv.pid(), SIGCONT);
  EXPECT_TRUE(merv.waitUntilRaw());
  merv.type("\r");
  EXPECT_TRUE(merv.waitFor(testing::reportPrompt("REP.TXT")));
  merv.type("\x03");
  EXPECT_EQ(merv.exitStatus(), 130);
  EXPECT_TRUE(merv.attributesRestored());
}

// The terminal's cooked mode turned the Enter of keys typed before merv started into LF: they
// still answer the questions.
TEST_F(TerminalRun, KeysTypedBeforeMervStartsAnswerItsQuestions) {
  dir_.write("ONE.LST", "ALPHA.DAT\r\n");
  TerminalSession merv(dir_.path(), {.typedAhead = "\r\rONE.LST\r12\r\r"});
  ASSERT_TRUE(merv.started());
  EXPECT_EQ(merv.exitStatus(), 0);
  EXPECT_NE(merv.screen().find(testing::kCompareFilePrompt + "ONE.LST\n"), std::string::npos)
      << merv.screen();
  EXPECT_NE(testing::reportText(dir_.read("REP.TXT")).find("Compare filename: ONE.LST\r\n"),
            std::string::npos);
}

TEST_F(TerminalRun, CtrlJTypedIntoAReplyBeepsAndChangesNothing) {
  TerminalSession merv(dir_.path());
  ASSERT_TRUE(merv.started());
  ASSERT_TRUE(merv.waitFor(testing::cataloguePrompt("LIB.DAT")));
  merv.type("\r");
  ASSERT_TRUE(merv.waitFor(testing::reportPrompt("REP.TXT")));
  merv.type("AB\nC\r");
  ASSERT_TRUE(merv.waitFor(testing::kCompareFilePrompt));
  EXPECT_NE(merv.raw().find("AB\aC"), std::string::npos) << merv.raw();
  merv.type("\x03");
  EXPECT_EQ(merv.exitStatus(), 130);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "ABC"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "AB"));
}

}  // namespace
}  // namespace merv
