// The screen model, rendered as plain text: the column, the wrap, tabs and the control codes.

#include "platform/console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/plain_display.h"

namespace merv {
namespace {

struct ScreenModel : ::testing::Test {
  // Stands before screen because members are constructed in the order of declaration, and screen
  // is built on this display.
  PlainDisplay display{80};
  Screen screen{display};
};

TEST_F(ScreenModel, ALineOfExactlyTheWidthThenALineEndLeavesAnEmptyLine) {
  // The eightieth character wraps at once and puts the column back to 0. The explicit line end
  // then closes a second, empty line, hence two line ends before the b.
  screen.write(std::string(80, 'a'));
  EXPECT_EQ(screen.column(), 0);
  screen.lineEnd();
  screen.write("b");
  EXPECT_EQ(display.text(), std::string(80, 'a') + "\n\nb");
}

TEST_F(ScreenModel, AShorterLineEndsOnce) {
  screen.write(std::string(79, 'a') + "\r" + "b\n");
  EXPECT_EQ(display.text(), std::string(79, 'a') + "\nb\n");
}

TEST(ScreenTabs, ATabFillsThroughTheNextMultipleOfEight) {
  struct Case {
    int column;
    int blanks;
  };
  // The fill is 8 - column % 8. For column 70 that is 8 - 6 = 2 blanks; column 8 is itself a
  // multiple, so it gets a full 8.
  for (Case c : {Case{0, 8}, Case{1, 7}, Case{7, 1}, Case{8, 8}, Case{70, 2}}) {
    SCOPED_TRACE(c.column);
    PlainDisplay display(80);
    Screen screen(display);
    screen.write(std::string(c.column, 'x') + "\t");
    EXPECT_EQ(display.text(), std::string(c.column, 'x') + std::string(c.blanks, ' '));
    EXPECT_EQ(screen.column(), (c.column + c.blanks) % 80);
  }
}

TEST_F(ScreenModel, ATabAtTheEndOfTheLineWrapsOnce) {
  // The tab needs one blank, which lands in the last column and wraps; it does not carry on into
  // the next line.
  screen.write(std::string(79, 'x') + "\t" + "y");
  EXPECT_EQ(display.text(), std::string(79, 'x') + " \ny");
}

TEST_F(ScreenModel, FormFeedIsTheByte0ChButTheFirstClearWritesNothing) {
  screen.clear();
  // The literal is split because c is a hex digit and would otherwise be read as part of the
  // escape.
  screen.write("ab\x0C" "c");
  EXPECT_EQ(display.text(), "ab\fc");
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(ScreenModel, BellWritesNothing) {
  screen.write("a\ab");
  EXPECT_EQ(display.text(), "ab");
  EXPECT_EQ(screen.column(), 2);
}

TEST_F(ScreenModel, OtherControlCodesShowTheirGlyphsAndTakeAColumn) {
  // Each code comes out as a glyph of three UTF-8 bytes, yet the column moves by one for each:
  // nine bytes, three columns.
  screen.write("\x01\x1B\x7F");
  EXPECT_EQ(display.text(), "\xE2\x98\xBA\xE2\x86\x90\xE2\x8C\x82");
  EXPECT_EQ(screen.column(), 3);
}

TEST_F(ScreenModel, CursorCodesMoveTheColumnWithoutWriting) {
  // 1Dh steps left and 1Ch right, so the column goes 3, 2, 1, 2.
  screen.write("abc\x1D\x1D\x1C");
  EXPECT_EQ(display.text(), "abc");
  EXPECT_EQ(screen.column(), 2);
}

TEST(NarrowScreen, FortyColumnsWrapAfterTheFortieth) {
  PlainDisplay display(40);
  Screen screen(display);
  EXPECT_EQ(screen.width(), 40);
  screen.write(std::string(41, 'z'));
  EXPECT_EQ(display.text(), std::string(40, 'z') + "\nz");
  EXPECT_EQ(screen.column(), 1);
}

}  // namespace
}  // namespace merv
