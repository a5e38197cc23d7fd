// Line ends on their way to a terminal: the LF alone where the terminal adds the CR itself.

#include "platform/console/terminal_line_ends.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace merv {
namespace {

// Joins the pieces handed to the writer, so the cases do not depend on where the output is
// divided. As no piece may be empty, empty input must not call the writer at all.
std::string forTerminal(std::string_view bytes, bool addsReturn) {
  std::string written;
  writeForTerminal(bytes, addsReturn, [&](std::string_view piece) {
    EXPECT_FALSE(piece.empty());
    written += piece;
  });
  return written;
}

TEST(TerminalLineEnds, EachCrLfIsTheLfAloneWhereTheTerminalAddsTheCr) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string addsReturn;
  };
  const std::vector<Case> cases = {
      {"lines", "one\r\ntwo\r\n", "one\ntwo\n"},
      {"a line end first", "\r\nx", "\nx"},
      {"empty lines", "\r\n\r\n\r\n", "\n\n\n"},
      {"a lone CR stays", "ab\r\x1B[3C", "ab\r\x1B[3C"},
      {"a CR at the end stays", "ab\r", "ab\r"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(forTerminal(c.bytes, true), c.addsReturn);
    // Where the terminal adds nothing, the bytes must pass through unchanged, CR LF pairs
    // included.
    EXPECT_EQ(forTerminal(c.bytes, false), c.bytes);
  }
}

TEST(TerminalLineEnds, ATerminalAddsTheCrWhileItsOutputProcessingTurnsLfIntoCrLf) {
  // A pseudo-terminal gives the test real terminal attributes to change, even where it runs
  // without a terminal.
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios attributes{};
  ASSERT_EQ(tcgetattr(slave, &attributes), 0);
  attributes.c_oflag |= OPOST | ONLCR;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &attributes), 0);
  EXPECT_TRUE(terminalAddsCarriageReturn(slave));
  attributes.c_oflag &= ~ONLCR;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &attributes), 0);
  EXPECT_FALSE(terminalAddsCarriageReturn(slave));
  // ONLCR is set again but OPOST is off, and without OPOST the terminal does no output processing;
  // looking at ONLCR alone would give the wrong answer.
  attributes.c_oflag = (attributes.c_oflag | ONLCR) & ~OPOST;
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &attributes), 0);
  EXPECT_FALSE(terminalAddsCarriageReturn(slave));
  close(slave);
  close(master);
  int ends[2];
  // A pipe has no terminal attributes to read, and the answer for it must be false.
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(terminalAddsCarriageReturn(ends[1]));
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace merv
