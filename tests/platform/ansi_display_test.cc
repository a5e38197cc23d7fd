// The bytes the terminal gets for each drawing operation, alone and through the screen model.

#include "platform/console/ansi_display.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console/screen.h"

namespace merv {
namespace {

// Rows are moved relative to the cursor, negative for up, while the column is counted from 0: a
// carriage return, then that many steps to the right. No sequence is written for a move of 0 rows
// or to column 0.
TEST(AnsiDisplay, EachOperationWritesItsSequence) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*draw)(AnsiDisplay&);
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"clear", [](AnsiDisplay& d) { d.clear(); }, "\x1B[H\x1B[2J"},
      {"line end", [](AnsiDisplay& d) { d.newLine(); }, "\r\n"},
      {"letter", [](AnsiDisplay& d) { d.showGlyph('A'); }, "A"},
      {"box bar as UTF-8", [](AnsiDisplay& d) { d.showGlyph(0xB3); }, "\xE2\x94\x82"},
      {"control code as its glyph", [](AnsiDisplay& d) { d.showGlyph(1); }, "\xE2\x98\xBA"},
      {"bell", [](AnsiDisplay& d) { d.bell(); }, "\a"},
      {"up and to a column", [](AnsiDisplay& d) { d.moveCursor(-1, 5); }, "\x1B[1A\r\x1B[5C"},
      {"down to the first column", [](AnsiDisplay& d) { d.moveCursor(2, 0); }, "\x1B[2B\r"},
      {"along the line", [](AnsiDisplay& d) { d.moveCursor(0, 12); }, "\r\x1B[12C"},
      {"insert cursor", [](AnsiDisplay& d) { d.setInsertCursor(true); }, "\x1B[3 q"},
      {"default cursor", [](AnsiDisplay& d) { d.setInsertCursor(false); }, "\x1B[0 q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new display for each row, because text() gathers everything drawn so far.
    AnsiDisplay display(80);
    c.draw(display);
    EXPECT_EQ(display.text(), c.bytes);
  }
}

// The move has put the cursor in the first column: the line end adds only the LF, also when
// the move was handed to the terminal before.
TEST(AnsiDisplay, ALineEndRightAfterAMoveToTheFirstColumnIsOneCrLf) {
  std::string written;
  AnsiDisplay display(80, [&](std::string_view bytes) { written += bytes; });
  display.moveCursor(1, 0);
  display.flush();
  display.newLine();
  // This move leaves the first column, so the line end after it needs its own CR again, unlike the
  // one before, which added a bare LF.
  display.moveCursor(0, 3);
  display.newLine();
  display.flush();
  EXPECT_EQ(written, "\x1B[1B\r\n\r\x1B[3C\r\n");
}

TEST(AnsiDisplay, FlushHandsWhatWasDrawnToTheSinkOnce) {
  std::vector<std::string> written;
  AnsiDisplay display(80, [&](std::string_view bytes) { written.emplace_back(bytes); });
  display.showGlyph('x');
  display.newLine();
  display.flush();
  // Nothing is waiting by now, so the sink must not be called; a call would add an empty string to
  // the list.
  display.flush();
  display.showGlyph('y');
  display.flush();
  EXPECT_EQ(written, (std::vector<std::string>{"x\r\n", "y"}));
}

TEST(AnsiDisplay, ScreenClearsAtTheStartAndOnFormFeed) {
  AnsiDisplay display(80);
  Screen screen(display);
  screen.clear();
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape. The form feed sets the column back to 0, and b moves it to 1.
  screen.write("a\x0C" "b");
  EXPECT_EQ(display.text(), "\x1B[H\x1B[2J" "a\x1B[H\x1B[2J" "b");
  EXPECT_EQ(screen.column(), 1);
}

TEST(AnsiDisplay, MovingBackOverAWrappedLineGoesUpALine) {
  AnsiDisplay display(80);
  Screen screen(display);
  screen.write(std::string(82, 'x'));
  // 82 characters fill one line of 80 and put 2 on the next. Five back from 82 is 77, which lies
  // on the first line: one up, then 77 to the right.
  screen.moveCursorBy(-5);
  EXPECT_EQ(display.text(), std::string(80, 'x') + "\r\n" + "xx" + "\x1B[1A\r\x1B[77C");
  EXPECT_EQ(screen.column(), 77);
}

TEST(TerminalTextWidth, EightyColumnsUnlessTheTerminalIsNarrower) {
  struct Case {
    unsigned short terminalColumns;
    int width;
  };
  // Just two widths come out: 80 from 80 columns up, and 40 below that, even for a terminal of 20.
  for (Case c : {Case{132, 80}, Case{80, 80}, Case{79, 40}, Case{40, 40}, Case{20, 40}}) {
    SCOPED_TRACE(c.terminalColumns);
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = c.terminalColumns;
    // The pseudo-terminal is opened with the wanted size, so the width can be asked for without a
    // real terminal.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    EXPECT_EQ(terminalTextWidth(slave), c.width);
    close(slave);
    close(master);
  }
}

TEST(TerminalTextWidth, AnythingButATerminalIsWide) {
  int ends[2];
  // A pipe has no window size to ask for, so the width falls back to 80.
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(terminalTextWidth(ends[1]), 80);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace merv
