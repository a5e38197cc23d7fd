// merv as a job of an interactive shell. The dialogue takes the terminal only in the
// foreground: started in the background it stops, as full-screen programs do, and sets raw
// mode once it is continued in the foreground. A merv that ends in the background writes
// nothing to the terminal, and `kill %1` ends it at the first try, stopped or not. A scripted
// run never changes the terminal's modes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <functional>
#include <optional>
#include <string>

#include "support/background_job.h"
#include "support/process.h"
#include "support/transcript.h"
#include "support/report_lines.h"

namespace merv {
namespace {

using testing::BackgroundJob;

class JobControl : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("merv.par", testing::parameterFile({"LIB.DAT", "REP.TXT"}));
    dir_.write("LIB.DAT", "ALPHA    DAT  first entry       \r\n"
                          "BETA     DAT  second entry      \r\n");
    dir_.write("ONE.LST", "ALPHA.DAT\r\n");
  }
  testing::TemporaryDirectory dir_;
};

bool exitedWith(const std::optional<int>& status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

TEST_F(JobControl, TheDialogueStopsInTheBackgroundAndTakesTheTerminalInTheForeground) {
  BackgroundJob merv(dir_.path());
  ASSERT_TRUE(merv.started());
  EXPECT_EQ(merv.waitUntilStopped(), SIGTTOU);
  EXPECT_TRUE(merv.attributesAsAtStart());
  merv.background();
  EXPECT_EQ(merv.waitUntilStopped(), SIGTTOU) << "continued in the background, it stops again";
  EXPECT_EQ(merv.output(), "");
  EXPECT_TRUE(merv.attributesAsAtStart());
  merv.foreground();
  EXPECT_TRUE(merv.waitUntilRaw());
  ASSERT_TRUE(merv.waitFor(testing::cataloguePrompt("LIB.DAT")));
  merv.type("\x03");
  EXPECT_TRUE(exitedWith(merv.waitStatus(), 130));
  EXPECT_TRUE(merv.attributesAsAtStart());
}

// The dialogue in the background: how it was started, and how it got to the state the test
// kills it in (false when it did not get there).
struct BackgroundState {
  const char* name;
  bool startInForeground;
  std::function<bool(BackgroundJob&)> reach;
};

bool suspendAtThePromptAndContinueInTheBackground(BackgroundJob& merv) {
  if (!merv.waitFor(testing::cataloguePrompt("LIB.DAT"))) return false;
  merv.type("\x1A");  // Ctrl-Z
  if (merv.waitUntilStopped() == 0) return false;
  merv.background();
  return true;
}

TEST_F(JobControl, KillEndsTheDialogueInTheBackgroundAtTheFirstTryWritingNothing) {
  const BackgroundState states[] = {
      {"started with &, stopped before it took the terminal", false,
       [](BackgroundJob& merv) { return merv.waitUntilStopped() == SIGTTOU; }},
      {"waiting for a key after Ctrl-Z and bg", true,
       suspendAtThePromptAndContinueInTheBackground},
      {"stopped by a key typed after Ctrl-Z and bg", true,
       [](BackgroundJob& merv) {
         if (!suspendAtThePromptAndContinueInTheBackground(merv)) return false;
         merv.type("x\r");  // a line, which the terminal in its cooked mode hands on
         return merv.waitUntilStopped() == SIGTTIN;
       }},
  };
  for (const BackgroundState& state : states) {
    SCOPED_TRACE(state.name);
    BackgroundJob merv(dir_.path(), {.startInForeground = state.startInForeground});
    ASSERT_TRUE(merv.started());
    if (!state.reach(merv)) {
      ADD_FAILURE() << "not reached; the terminal received: " << merv.output();
      continue;
    }
    const std::size_t before = merv.output().size();
    merv.terminate();
    EXPECT_TRUE(exitedWith(merv.waitStatus(), 130));
    EXPECT_EQ(merv.output().substr(before), "");
    EXPECT_TRUE(merv.attributesAsAtStart());
  }
}

TEST_F(JobControl, AScriptedRunInTheBackgroundLeavesTheTerminalsModesAlone) {
  const std::vector<std::string> arguments = {"-o", "REP.TXT", "-n", "12", "ONE.LST"};
  {
    SCOPED_TRACE("run to its end");
    BackgroundJob merv(dir_.path(), {.arguments = arguments});
    ASSERT_TRUE(merv.started());
    EXPECT_TRUE(exitedWith(merv.waitStatus(), 0));
    EXPECT_NE(merv.output().find("STOP in line 560"), std::string::npos) << merv.output();
    EXPECT_TRUE(merv.attributesAsAtStart());
  }
  {
    SCOPED_TRACE("stopped by the terminal's tostop, then killed");
    BackgroundJob merv(dir_.path(), {.arguments = arguments, .stopBackgroundWrites = true});
    ASSERT_TRUE(merv.started());
    ASSERT_EQ(merv.waitUntilStopped(), SIGTTOU);
    merv.terminate();
    EXPECT_TRUE(exitedWith(merv.waitStatus(), 130));
    EXPECT_EQ(merv.output(), "");
    EXPECT_TRUE(merv.attributesAsAtStart());
  }
}

}  // namespace
}  // namespace merv
