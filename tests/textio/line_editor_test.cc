/*
 * Feeds scripted keys to the line editor and checks the reply it returns, the screen it leaves,
 * the beeps and the cursor shape. EditorRun joins a GridDisplay, a Screen and a FakeKeyboard, and
 * each readLine call starts a new editor on them, so cursor position and unread keys carry over to
 * the next reply. The parameterised tests run once as a terminal and once as a pipe, which must
 * give the same replies. The last tests cover what differs: redrawing while typing on a terminal,
 * and drawing only the finished line from a pipe.
 */
#include "textio/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/plain_display.h"
#include "platform/fakes/fake_keyboard.h"
#include "failure/run_end.h"

namespace merv {
namespace {

// A display that keeps a grid of character cells and the cursor, so that a test sees what a
// terminal would show after the editor's draws and cursor moves.
class GridDisplay final : public Display {
 public:
  explicit GridDisplay(bool interactive, int columns = 80)
      : interactive_(interactive), columns_(columns) {}

  int columns() const override { return columns_; }
  bool interactive() const override { return interactive_; }
  void clear() override {
    rows_.clear();
    row_ = column_ = 0;
  }
  // The grid does not wrap by itself: the column runs on until newLine or moveCursor sets it, so a
  // missing line change shows up as an overlong row.
  void showGlyph(std::uint8_t byte) override {
    cell() = static_cast<char>(byte);
    ++column_;
  }
  void newLine() override {
    ++row_;
    column_ = 0;
  }
  // The line is relative to the current one, the column absolute. The moves are counted so that a
  // test can demand that there are none.
  void moveCursor(int lineDelta, int column) override {
    ++cursorMoves;
    row_ += lineDelta;
    column_ = column;
  }
  void bell() override { ++bells; }
  // Keeps the whole sequence of calls, so a needless or missing change of shape is seen and not
  // just the last state.
  void setInsertCursor(bool insert) override { insertCursor.push_back(insert); }
  void flush() override {}

  // The row's cells with trailing blanks dropped.
  std::string row(int index) const {
    if (index >= static_cast<int>(rows_.size())) return "";
    std::string text = rows_[index];
    // For a row of blanks the search gives npos, and adding one wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }

  int bells = 0;
  int cursorMoves = 0;
  std::vector<bool> insertCursor;

 private:
  // Makes the row and the column if they are not there yet, filling the gap with blanks. The
  // reference holds only until the next growth, so it is to be used at once.
  char& cell() {
    if (row_ >= static_cast<int>(rows_.size())) rows_.resize(row_ + 1);
    std::string& line = rows_[row_];
    if (column_ >= static_cast<int>(line.size())) line.resize(column_ + 1, ' ');
    return line[column_];
  }

  bool interactive_;
  int columns_;
  std::vector<std::string> rows_;
  int row_ = 0;
  int column_ = 0;
};

// Key scripts are written as byte strings, the editing keys by their codes.
const std::string kLeft(1, static_cast<char>(key::kLeft));
const std::string kRight(1, static_cast<char>(key::kRight));
const std::string kEnd(1, static_cast<char>(key::kEnd));
const std::string kCtrlEnd(1, static_cast<char>(key::kCtrlEnd));
const std::string kIns(1, static_cast<char>(key::kIns));
const std::string kEsc(1, static_cast<char>(key::kEsc));
const std::string kBackspace(1, static_cast<char>(key::kBackspace));
const std::string kDel(1, static_cast<char>(key::kDel));
const std::string kTab(1, static_cast<char>(key::kTab));
const std::string kEnter(1, static_cast<char>(key::kEnter));
const std::string kCtrlC(1, static_cast<char>(key::kCtrlC));

std::vector<Key> keysOf(const std::string& script) {
  std::vector<Key> keys;
  // The cast keeps codes from 80h up positive: FFh becomes 255 and not -1.
  for (char c : script) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
  return keys;
}

// An editor on a screen of the given kind; `before` is what the screen line holds first.
struct EditorRun {
  // Members are initialised in the order of their declaration, so display has to stand before
  // screen, which is built on it. The text goes through the Screen and not straight to the
  // display, so that the Screen knows the column where the reply starts.
  EditorRun(bool interactive, const std::string& before, std::vector<Key> keys, int columns = 80)
      : display(interactive, columns), screen(display), keyboard(std::move(keys), interactive) {
    screen.write(before);
  }
  // The editor lives for one reply only. Insert mode therefore cannot carry over, while unread
  // keys stay in the keyboard.
  std::string readLine() { return LineEditor(screen, keyboard).readLine(); }

  GridDisplay display;
  Screen screen;
  FakeKeyboard keyboard;
};

struct EditCase {
  std::string name;
  std::string keys;
  std::string line;
  int beeps = 0;
};

const std::vector<EditCase>& editCases() {
  // After abc and two Lefts the cursor stands on b: X replaces it and gives aXc, or with Ins goes
  // before it and gives aXbc. Tab fills up to the next column of 9, 17 and so on: behind abc, at
  // column 4, it adds five blanks. In overwrite mode those blanks replace characters, so a Tab on
  // the b of abcdef leaves a and seven blanks.
  static const std::vector<EditCase> cases = {
      {"plain typing", "abc" + kEnter, "abc"},
      {"overwrite after Left Left", "abc" + kLeft + kLeft + "X" + kEnter, "aXc"},
      {"insert after Left Left", "abc" + kLeft + kLeft + kIns + "X" + kEnter, "aXbc"},
      {"insert at the start", "bc" + kLeft + kLeft + kIns + "a" + kEnter, "abc"},
      {"Ins twice is overwrite", "abc" + kLeft + kLeft + kIns + kIns + "X" + kEnter, "aXc"},
      {"Left ends insert mode", "abc" + kLeft + kLeft + kIns + "X" + kLeft + "Y" + kEnter,
       "aYbc"},
      {"Right ends insert mode", "abc" + kLeft + kLeft + kLeft + kIns + kRight + "X" + kEnter,
       "aXc"},
      {"End ends insert mode", "abc" + kLeft + kIns + kEnd + kLeft + "X" + kEnter, "abX"},
      {"overwrite grows at the end", "ab" + kLeft + "XYZ" + kEnter, "aXYZ"},
      {"Left stops at the start", "ab" + kLeft + kLeft + kLeft + "X" + kEnter, "Xb"},
      {"Right stops at the end", "ab" + kRight + "c" + kEnter, "abc"},
      {"End goes behind the line", "abc" + kLeft + kLeft + kEnd + "d" + kEnter, "abcd"},
      {"Enter takes the whole line", "abc" + kLeft + kLeft + kEnter, "abc"},
      {"Backspace at the end", "abc" + kBackspace + kEnter, "ab"},
      {"Backspace in the middle", "abc" + kLeft + kBackspace + kEnter, "ac"},
      {"Backspace at the start", "abc" + kLeft + kLeft + kLeft + kBackspace + kEnter, "abc"},
      {"Backspace on the empty line", kBackspace + "a" + kEnter, "a"},
      {"Del at the end", "abc" + kDel + kEnter, "abc"},
      {"Del at the start", "abc" + kLeft + kLeft + kLeft + kDel + kEnter, "bc"},
      {"Del in the middle", "abc" + kLeft + kLeft + kDel + kEnter, "ac"},
      {"Ctrl-End erases to the end", "abcd" + kLeft + kLeft + kCtrlEnd + kEnter, "ab"},
      {"Ctrl-End at the end", "ab" + kCtrlEnd + "c" + kEnter, "abc"},
      {"Esc then Enter is the empty reply", "abc" + kEsc + kEnter, ""},
      {"Esc starts again on an empty line", "abc" + kLeft + kEsc + "d" + kEnter, "d"},
      {"refused control codes", "a\x02\x06\x0b\x0c\x0a\x1e\x1f" "b" + kEnter, "ab", 7},
      {"other codes are characters", "\x01\x04\x07\x80\xff" + kEnter, "\x01\x04\x07\x80\xff"},
      {"Tab at column 1", kTab + "x" + kEnter, "        x"},
      {"Tab at column 4", "abc" + kTab + "x" + kEnter, "abc     x"},
      {"Tab at column 8", "abcdefg" + kTab + "x" + kEnter, "abcdefg x"},
      {"Tab at column 9", "abcdefgh" + kTab + "x" + kEnter, "abcdefgh        x"},
      {"Tab in insert mode", "ab" + kLeft + kIns + kTab + kEnter, "a       b"},
      {"Tab overwrites", "abcdef" + kLeft + kLeft + kLeft + kLeft + kLeft + kTab + kEnter,
       "a       "},
  };
  return cases;
}

// The parameter is true for a terminal and false for a pipe.
class LineEditorKeys : public testing::TestWithParam<bool> {};

TEST_P(LineEditorKeys, EditsTheLineAndShowsItAsEdited) {
  for (const EditCase& c : editCases()) {
    SCOPED_TRACE(c.name);
    EditorRun run(GetParam(), "", keysOf(c.keys));
    EXPECT_EQ(run.readLine(), c.line);
    // The row drops its trailing blanks, so the expected line is trimmed in the same way. The
    // cursor is compared with the untrimmed length, because Enter leaves it behind the whole line
    // wherever it stood before.
    EXPECT_EQ(run.display.row(0), c.line.substr(0, c.line.find_last_not_of(' ') + 1));
    EXPECT_EQ(run.display.cursorColumn(), static_cast<int>(c.line.size()));
    EXPECT_EQ(run.display.bells, c.beeps);
  }
}

TEST_P(LineEditorKeys, TabCountsTheScreenColumnBehindThePrompt) {
  struct TabCase {
    std::string before;
    std::string line;
  };
  // The prompt counts towards the tab stop: behind two characters the reply starts at column 3,
  // and six blanks lead to column 9.
  const std::vector<TabCase> cases = {
      {"? ", "      x"},
      {"1234567", " x"},
      {"12345678", "        x"},
      {std::string(77, '-') + "? ", " x"},  // column 80: the blanks end the screen line
  };
  for (const TabCase& c : cases) {
    SCOPED_TRACE("before: " + std::to_string(c.before.size()) + " characters");
    EditorRun run(GetParam(), c.before, keysOf(kTab + "x" + kEnter));
    EXPECT_EQ(run.readLine(), c.line);
  }
}

TEST_P(LineEditorKeys, RefusesKeysThatWouldPassTheLengthLimit) {
  // A reply of exactly the greatest length, which the cases show to be 255 characters.
  const std::string full(kMaxReplyLength, 'a');
  struct LimitCase {
    std::string name;
    std::string keys;
    std::string line;
    int beeps;
  };
  // A Tab is taken whole or not at all. Behind 250 characters it needs six blanks, which would
  // make 256, so it beeps and adds none. Behind 247 one blank reaches the tab stop and fits.
  // Overwriting inside a full line is allowed because the length stays the same.
  const std::vector<LimitCase> cases = {
      {"the 256th character", full + "b" + kEnter, full, 1},
      {"overwrite within a full line", full + kLeft + "b" + kEnter, full.substr(1) + "b", 0},
      {"insert into a full line", full + kLeft + kIns + "b" + kEnter, full, 1},
      {"Tab past the limit", std::string(250, 'a') + kTab + kEnter, std::string(250, 'a'), 1},
      {"Tab up to the limit", std::string(247, 'a') + kTab + kEnter,
       std::string(247, 'a') + " ", 0},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun run(GetParam(), "", keysOf(c.keys));
    EXPECT_EQ(run.readLine(), c.line);
    EXPECT_EQ(run.display.bells, c.beeps);
  }
}

TEST_P(LineEditorKeys, RefusedKeysBeepAndChangeNothing) {
  EditorRun run(GetParam(), "",
                {Key::character('a'), Key::refused(), Key::character('b'),
                 Key::character(key::kEnter)});
  EXPECT_EQ(run.readLine(), "ab");
  EXPECT_EQ(run.display.bells, 1);
}

TEST_P(LineEditorKeys, TypeaheadIsTakenInOrderByTheNextReplies) {
  // The first reply must not read beyond its own Enter, or the keys of the second would be lost.
  EditorRun run(GetParam(), "", keysOf("one" + kEnter + "two" + kEnter));
  EXPECT_EQ(run.readLine(), "one");
  EXPECT_EQ(run.readLine(), "two");
}

TEST_P(LineEditorKeys, BreakKeysEndTheReplyLeavingItShown) {
  // A break comes as Ctrl-C, as a break key or as the end of the input. The last script leaves the
  // cursor inside the line, to show that it is moved to the end before the exception leaves.
  const std::vector<std::vector<Key>> scripts = {
      keysOf("ab" + kCtrlC + "cd" + kEnter),
      {Key::character('a'), Key::character('b'), Key::breakKey(), Key::character(key::kEnter)},
      keysOf("ab"),  // the end of keyboard input
      keysOf("abc" + kLeft),
  };
  for (const std::vector<Key>& keys : scripts) {
    SCOPED_TRACE(keys.size());
    EditorRun run(GetParam(), "? ", keys);
    EXPECT_THROW(run.readLine(), BreakRequested);
    // Only the first four characters are compared, since the last script shows a c behind them.
    EXPECT_EQ(run.display.row(0).substr(0, 4), "? ab");
    EXPECT_EQ(run.display.cursorColumn(), static_cast<int>(run.display.row(0).size()));
  }
}

// The name generator makes the test names end in Piped or Interactive instead of a bare number.
INSTANTIATE_TEST_SUITE_P(Screens, LineEditorKeys, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Interactive" : "Piped";
                         });

TEST(LineEditorOnTerminal, ShowsInsertModeWithTheCursorShapeUntilItEnds) {
  // Ins, the key, Ins again, Enter: a key that ends insert mode lets the second Ins start it
  // anew; a key that keeps it lets the second Ins end it.
  const std::vector<bool> ended = {true, false, true, false};
  const std::vector<bool> kept = {true, false};
  struct ShapeCase {
    std::string name;
    std::string key;
    std::vector<bool> shapes;
  };
  // In the first group the shapes are Ins on, the key off, the second Ins on and Enter off. In the
  // second group the second Ins has already switched it off, so Enter must add no further call.
  const std::vector<ShapeCase> cases = {
      {"Esc", kEsc, ended},           {"Left", kLeft, ended},
      {"Right", kRight, ended},       {"End", kEnd, ended},
      {"Ctrl-End", kCtrlEnd, ended},  {"Backspace", kBackspace, kept},
      {"Del", kDel, kept},            {"a character", "x", kept},
      {"Tab", kTab, kept},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun run(true, "", keysOf("ab" + kLeft + kIns + c.key + kIns + kEnter));
    run.readLine();
    EXPECT_EQ(run.display.insertCursor, c.shapes);
  }
}

TEST(LineEditorOnTerminal, EnterAndBreakEndInsertMode) {
  const std::vector<std::vector<Key>> scripts = {
      keysOf("a" + kIns + "b" + kEnter),
      keysOf("a" + kIns + "b" + kCtrlC),
      keysOf("a" + kIns + "b"),  // the end of keyboard input
  };
  for (const std::vector<Key>& keys : scripts) {
    SCOPED_TRACE(keys.size());
    EditorRun run(true, "", keys);
    // The break is expected in two of the scripts and ignored, as only the cursor shape matters
    // here.
    try {
      run.readLine();
    } catch (const BreakRequested&) {
    }
    // The shape must be put back however the reply ends, or the terminal would keep the insert
    // cursor afterwards.
    EXPECT_EQ(run.display.insertCursor, (std::vector<bool>{true, false}));
  }
}

TEST(LineEditorOnTerminal, EditsAReplyThatRunsPastTheEndOfTheScreenLine) {
  // 12 characters from column 75 of a 80-column screen: 5 on the first line, 7 on the next.
  std::string keys = "abcdefghijkl" + std::string(9, kLeft[0]) + kIns + "XY" + kEnd + kLeft +
                     kLeft + kBackspace + kEnter;
  EditorRun run(true, std::string(75, '-'), keysOf(keys));
  EXPECT_EQ(run.readLine(), "abcXYdefghikl");
  // Inserting two characters pushes d and e over the edge to the next row. Of the 13 characters
  // five stay on the first row and eight follow, so the cursor ends at column 8.
  EXPECT_EQ(run.display.row(0), std::string(75, '-') + "abcXY");
  EXPECT_EQ(run.display.row(1), "defghikl");
  EXPECT_EQ(run.display.cursorRow(), 1);
  EXPECT_EQ(run.display.cursorColumn(), 8);
}

TEST(LineEditorOnTerminal, EscBlanksAWrappedReply) {
  // The ten characters take five cells on each row. Esc must blank both and bring the cursor back
  // up to column 75, where z is then typed.
  EditorRun run(true, std::string(75, '-'), keysOf("abcdefghij" + kLeft + kEsc + "z" + kEnter));
  EXPECT_EQ(run.readLine(), "z");
  EXPECT_EQ(run.display.row(0), std::string(75, '-') + "z");
  EXPECT_EQ(run.display.row(1), "");
  EXPECT_EQ(run.display.cursorRow(), 0);
  EXPECT_EQ(run.display.cursorColumn(), 76);
}

TEST(LineEditorFromPipe, DrawsNothingUntilTheLineEnds) {
  EditorRun run(false, "? ", keysOf("ab" + kLeft + kIns + "X" + kEsc + "cd" + kLeft + kEnter));
  EXPECT_EQ(run.readLine(), "cd");
  // Without cursor moves a drawn letter could not be overwritten, so the row below also proves
  // that the erased ab was never shown.
  EXPECT_EQ(run.display.cursorMoves, 0);
  EXPECT_TRUE(run.display.insertCursor.empty());
  EXPECT_EQ(run.display.row(0), "? cd");
}

TEST(LineEditorFromPipe, ShowsTheLineAsItStandsOnAPlainDisplay) {
  PlainDisplay display;
  Screen screen(display);
  // The literal is split because c would otherwise count as a hex digit of the escape. The byte
  // 08h acts as Backspace and the line feed ends the reply as Enter does.
  FakeKeyboard keyboard = FakeKeyboard::fromPipedInput("ab\x08" "c\n");
  screen.write("? ");
  EXPECT_EQ(LineEditor(screen, keyboard).readLine(), "ac");
  // The reply is shown without a line end, so moving to the next line is left to the caller.
  EXPECT_EQ(display.text(), "? ac");
}

}  // namespace
}  // namespace merv
