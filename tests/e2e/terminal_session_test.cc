// The real executable on a pseudo-terminal: keys decoded from the terminal's sequences, keys
// typed before merv starts, the break from Ctrl-C and from SIGTERM, the terminal as it was
// after every way out, and the bytes the terminal receives.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/process.h"
#include "support/terminal_session.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::TerminalSession;

class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT"}));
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

// A key typed and Ctrl-C right after it (a paste that ends in Ctrl-C): the terminal flushes
// the key after merv's wait has woken for it. strace holds each read back at its entry, so
// the flush always comes between the wake and the read; the read finds nothing and goes back
// to the wait, which the break ends.
TEST_F(TerminalRun, CtrlCThatFlushesTheKeyThatWokeTheWaitStillBreaks) {
  // Only the reads of the terminal are held back; the leak check of a sanitized build does
  // not work under strace.
  TerminalSession merv(dir_.path(),
                       {.runner = {"/usr/bin/strace", "-f", "-o", "/dev/null", "-E",
                                   "ASAN_OPTIONS=detect_leaks=0", "-P",
                                   std::string(testing::kTerminalPath), "-e", "trace=read", "-e",
                                   "inject=read:delay_enter=400000"}});
  ASSERT_TRUE(merv.started());
  ASSERT_TRUE(merv.waitFor(testing::cataloguePrompt("LIB.DAT")));
  poll(nullptr, 0, 100);
  merv.type("L");
  poll(nullptr, 0, 150);
  merv.type("\x03");
  EXPECT_EQ(merv.exitStatus(), 130);
  EXPECT_NE(merv.screen().find(testing::cataloguePrompt("LIB.DAT") + "\n*Break*\n"),
            std::string::npos)
      << merv.screen();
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

// Every line end reaches the terminal as one CR LF: never CR CR LF, never a bare LF. So too
// when the keys come from a pipe and only the output is the terminal.
TEST_F(TerminalRun, EveryLineEndReachesTheTerminalAsOneCrLf) {
  dir_.write("ONE.LST", "ALPHA.DAT\r\nGAMMA.DAT\r\n");
  struct Case {
    const char* name;
    testing::SessionSetup setup;
  };
  const Case cases[] = {
      {"keys from the terminal", {.typedAhead = "\r\rONE.LST\r12\r\r"}},
      {"keys from a pipe", {.pipedInput = "\n\nONE.LST\n12\n\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalSession merv(dir_.path(), c.setup);
    ASSERT_TRUE(merv.started());
    EXPECT_EQ(merv.exitStatus(), 0);
    const std::string& wire = merv.raw();
    EXPECT_NE(wire.find("\r\nSTOP in line 560\r\n"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("\r\r\n"), std::string::npos) << wire;
    for (std::size_t lf = wire.find('\n'); lf != std::string::npos; lf = wire.find('\n', lf + 1)) {
      ASSERT_TRUE(lf > 0 && wire[lf - 1] == '\r') << "a bare LF at byte " << lf;
    }
    EXPECT_TRUE(merv.attributesRestored());
  }
}

}  // namespace
}  // namespace merv
