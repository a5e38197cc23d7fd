// The lines of a text list: where they end, what is dropped from them.

#include "tools/list_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace merv {
namespace {

std::vector<std::string> linesOf(std::string_view bytes) {
  std::vector<std::string> lines;
  ListLines list(bytes);
  // The loop ends when next() returns false, so an empty line still counts as a line; push_back
  // copies it before the next call reuses the string.
  for (std::string line; list.next(line);) lines.push_back(line);
  return lines;
}

TEST(ListLines, EndAtLfCrLfOrCrAndTheListAtTheEndMark) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(linesOf("A\nB\r\nC\rD"), (Lines{"A", "B", "C", "D"}));
  EXPECT_EQ(linesOf("A\r\n\r\nB\n"), (Lines{"A", "", "B"}));
  // The first CR ends "A" by itself; the CR LF after it is one end, giving a single empty line.
  EXPECT_EQ(linesOf("A\r\r\nB"), (Lines{"A", "", "B"}));
  EXPECT_EQ(linesOf("\r"), (Lines{""}));
  // The literal is split because "\x1AC" would be read as one hex escape.
  EXPECT_EQ(linesOf("A\r\nB\x1A" "C\r\n"), (Lines{"A", "B"}));
  EXPECT_TRUE(linesOf("").empty());
  EXPECT_TRUE(linesOf("\x1A" "A\n").empty());
}

TEST(ListLines, DropBytes00hAndAByteOrderMarkInFront) {
  using Lines = std::vector<std::string>;
  // The length is given because a plain literal would stop at the first zero byte.
  EXPECT_EQ(linesOf(std::string("A\0B\n", 4)), (Lines{"AB"}));
  EXPECT_EQ(linesOf(std::string("A\n\0\0", 4)), (Lines{"A"}));
  // The LF makes the difference from the row above: zero bytes alone after the last end make no
  // line.
  EXPECT_EQ(linesOf(std::string("A\n\0\n", 4)), (Lines{"A", ""}));
  EXPECT_EQ(linesOf("\xEF\xBB\xBF" "A\n\xEF\xBB\xBF" "B\n"), (Lines{"A", "\xEF\xBB\xBF" "B"}));
}

}  // namespace
}  // namespace merv
