/*
 * Runs whole question and answer exchanges over a plain display and a keyboard fed from a string,
 * then checks both the value returned and the exact text shown. The console shows the prompt with
 * a question mark, echoes the keys, parses the line and asks again until a reply is accepted.
 * Replies typed ahead stay in the keyboard for later questions. When the input runs out in the
 * middle of a reply, the question ends with an exception.
 */
#include "textio/text_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/plain_display.h"
#include "platform/fakes/fake_keyboard.h"
#include "failure/run_end.h"

namespace merv {
namespace {

constexpr std::string_view kNumberPrompt =
    " Number of significant characters in filename [8 or 12] -";

// The console over a plain display, with the keys that piped input of `input` gives.
struct ConsoleRun {
  explicit ConsoleRun(std::string_view input)
      : screen(display), keyboard(FakeKeyboard::fromPipedInput(input)),
        console(screen, keyboard) {}

  // The console is built on the screen and keyboard, and the screen on the display, so this order
  // must stay.
  PlainDisplay display;
  Screen screen;
  FakeKeyboard keyboard;
  TextConsole console;
};

TEST(AskText, ShowsThePromptAndTakesTheTrimmedReply) {
  ConsoleRun run("   B:NEW.DAT   \n");
  run.screen.write("Filename of sorted random file [A:LIB.DAT] -");
  EXPECT_EQ(run.console.askText(""), "B:NEW.DAT");
  // The echo keeps the blanks as typed; only the returned text is trimmed.
  EXPECT_EQ(run.display.text(),
            "Filename of sorted random file [A:LIB.DAT] -?    B:NEW.DAT   \n");
}

TEST(AskText, RedoShowsOnlyThePromptAgain) {
  ConsoleRun run("a,b\n\"a,b\"\n");
  // This wording is written straight to the screen and not passed as the prompt, so the console
  // cannot repeat it: after the redo only "? " appears.
  run.screen.write("Wording -");
  EXPECT_EQ(run.console.askText(""), "a,b");
  EXPECT_EQ(run.display.text(), "Wording -? a,b\n?Redo from start\n? \"a,b\"\n");
}

TEST(AskText, EmptyReplyGivesTheEmptyText) {
  for (std::string_view input : {"\n", "    \n"}) {
    SCOPED_TRACE(input.size());
    ConsoleRun run(input);
    EXPECT_EQ(run.console.askText("Name"), "");
  }
}

TEST(AskWholeNumber, OverflowComesBeforeTheRedoAndThePromptAgain) {
  ConsoleRun run("40000\n12\n");
  EXPECT_EQ(run.console.askWholeNumber(kNumberPrompt), 12);
  std::string prompt(kNumberPrompt);
  EXPECT_EQ(run.display.text(), prompt + "? 40000\nOverflow\n?Redo from start\n" + prompt +
                                    "? 12\n");
}

TEST(AskWholeNumber, MalformedReplyIsAskedAgainWithoutOverflow) {
  // Three replies in turn: text left over gives a plain redo, 1E40 gives Overflow and then the
  // redo, and the empty line is accepted as 0.
  ConsoleRun run("12 or 8\n1E40\n\n");
  EXPECT_EQ(run.console.askWholeNumber("N"), 0);
  EXPECT_EQ(run.display.text(),
            "N? 12 or 8\n?Redo from start\nN? 1E40\nOverflow\n?Redo from start\nN? \n");
}

TEST(AskWholeNumber, TakesAReplyEditedWithTheKeys) {
  // The backspace removes the x, so the line reads 12.5 and is rounded to 13.
  ConsoleRun run("1x\b2.5\n");
  EXPECT_EQ(run.console.askWholeNumber("N"), 13);
}

TEST(Questions, TypeaheadAnswersTheNextQuestionsInOrder) {
  ConsoleRun run("first\n8\nsecond\n");
  EXPECT_EQ(run.console.askText("A"), "first");
  EXPECT_EQ(run.console.askWholeNumber("B"), 8);
  EXPECT_EQ(run.console.askText("C"), "second");
}

TEST(Questions, EndOfInputBreaksOffLeavingTheReplyShown) {
  // The last 12 has no line end, so it is not taken as a reply although it would be a valid
  // number. The display shows no line end after it either.
  ConsoleRun run("12 or 8\n12");
  EXPECT_THROW(run.console.askWholeNumber("N"), BreakRequested);
  EXPECT_EQ(run.display.text(), "N? 12 or 8\n?Redo from start\nN? 12");
}

// A keyboard that notes what the display has handed on each time a key is read.
class WatchingKeyboard final : public Keyboard {
 public:
  WatchingKeyboard(std::string_view input, const std::string& shown)
      : keys_(FakeKeyboard::fromPipedInput(input)), shown_(shown) {}
  Key readKey() override {
    // The copy is taken before the key is fetched, so it shows what the user could see while the
    // console was waiting.
    shownAtRead.push_back(shown_);
    return keys_.readKey();
  }
  bool interactive() const override { return false; }
  bool terminationRequested() const override { return false; }

  std::vector<std::string> shownAtRead;

 private:
  FakeKeyboard keys_;
  // A reference, so that each read sees the text grown so far. The string must outlive the
  // keyboard, which is why the test declares it first.
  const std::string& shown_;
};

TEST(Questions, ThePromptReachesTheDisplayBeforeAKeyIsRead) {
  std::string shown;
  PlainDisplay display(80, [&shown](std::string_view text) { shown += text; });
  Screen screen(display);
  WatchingKeyboard keyboard("x,y\nz\n", shown);
  TextConsole console(screen, keyboard);
  EXPECT_EQ(console.askText("Name"), "z");
  // Stops the test when no key was read, because front() and back() on an empty vector are
  // undefined.
  ASSERT_FALSE(keyboard.shownAtRead.empty());
  EXPECT_EQ(keyboard.shownAtRead.front(), "Name? ");
  // The first reply and the repeated prompt have been handed on by the last read, but the echoed z
  // has not.
  EXPECT_EQ(keyboard.shownAtRead.back(), "Name? x,y\n?Redo from start\nName? ");
}

}  // namespace
}  // namespace merv
