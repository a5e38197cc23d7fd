/*
 * Checks scanNumber, which reads one number from the start of a text and reports its value, the
 * characters consumed and whether it is out of range. The caller hands in a function that picks
 * the characters to pass over. Each table goes through expectScans with one such function, and its
 * rows give the text and the result expected for it.
 */
#include "numbers/number_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merv {
namespace {

bool isBlank(char c) { return c == ' '; }
// A second choice of skipped characters, to show that the scanner follows its argument and has no
// fixed idea of a blank.
bool isTabOrLineFeed(char c) { return c == '\t' || c == '\n'; }

struct NumberCase {
  std::string text;
  double value;
  bool outOfRange;
  std::size_t consumed;
};

void expectScans(const std::vector<NumberCase>& cases, bool (*skip)(char)) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("text: [" + c.text + "]");
    ScannedNumber number = scanNumber(c.text, skip);
    EXPECT_EQ(number.outOfRange, c.outOfRange);
    // No value is compared for a number out of range, so the 0 in those rows is a filler.
    if (!c.outOfRange) {
      EXPECT_DOUBLE_EQ(number.value, c.value);
    }
    EXPECT_EQ(number.consumed, c.consumed);
  }
}

// The count takes in the sign, the exponent and one ending character. 0.000001E44 is 1E38, so the
// range is judged by the finished value and not by the exponent 44.
TEST(ScanNumber, ReadsSignDigitsPointExponentAndEnding) {
  expectScans({
                  {"12", 12, false, 2},
                  {"+12", 12, false, 3},
                  {"-12", -12, false, 3},
                  {"12.5", 12.5, false, 4},
                  {".5", 0.5, false, 2},
                  {"1.2E1", 12, false, 5},
                  {"1.2e1", 12, false, 5},
                  {"1.2D1", 12, false, 5},
                  {"12E-1", 1.2, false, 5},
                  {"1.5d+2", 150, false, 6},
                  {"12%", 12, false, 3},
                  {"12!", 12, false, 3},
                  {"12#", 12, false, 3},
                  {"1E2%", 100, false, 4},
                  {"0.000001E44", 1E38, false, 11},
              },
              isBlank);
}

// An E or a sign is consumed even when no digit follows: 12E counts 3 and keeps the value 12. A
// lone E, by contrast, starts no number and consumes nothing.
TEST(ScanNumber, StopsAtTheFirstCharacterThatDoesNotFit) {
  expectScans({
                  {"", 0, false, 0},
                  {"abc", 0, false, 0},
                  {"12x", 12, false, 2},
                  {"1.2.3", 1.2, false, 3},
                  {"12%%", 12, false, 3},
                  {"12E", 12, false, 3},
                  {"12E+x", 12, false, 4},
                  {"E5", 0, false, 0},
                  {"%", 0, false, 0},
                  {"-", 0, false, 1},
                  {"--1", 0, false, 1},
              },
              isBlank);
}

// Skipped characters count once more of the number follows them: "1 2" with two blanks behind it
// consumes 3, not 5.
TEST(ScanNumber, PassesOverSkippedCharactersButNotBehindTheNumber) {
  expectScans({
                  {"8 12", 812, false, 4},
                  {"  12", 12, false, 4},
                  {"- 1 . 5 E 1", -15, false, 11},
                  {"1 2  ", 12, false, 3},
                  {"12 x", 12, false, 2},
                  {"& H F", 15, false, 5},
              },
              isBlank);
  expectScans({
                  {"3\t4\n5", 345, false, 5},
                  {"3 4", 3, false, 1},
              },
              isTabOrLineFeed);
}

// The sixteen bits are read as a signed value: &H8000 is 32768 - 65536 = -32768. A bare & means
// octal, so &17 is 8 + 7 = 15 and &8 ends behind the &.
TEST(ScanNumber, ReadsHexadecimalAndOctalAsSixteenBitValues) {
  expectScans({
                  {"&HC", 12, false, 3},
                  {"&hff", 255, false, 4},
                  {"&H7FFF", 32767, false, 6},
                  {"&H8000", -32768, false, 6},
                  {"&HFFFF", -1, false, 6},
                  {"&H0000FFFF", -1, false, 10},
                  {"&O17", 15, false, 4},
                  {"&17", 15, false, 3},
                  {"&O177777", -1, false, 8},
                  {"&H", 0, false, 2},
                  {"&", 0, false, 1},
                  {"&8", 0, false, 1},
                  {"&O8", 0, false, 2},
                  {"&HCX", 12, false, 3},
              },
              isBlank);
}

// &H10000 and &O200000 are both 65536, the first value past sixteen bits. Decimal numbers may go
// up to a limit between 3.4E38 and 3.5E38. Too small a number becomes 0 without being out of
// range, and the whole text is consumed either way.
TEST(ScanNumber, ValuesBeyondTheirRangeAreOutOfRange) {
  expectScans({
                  {"&H10000", 0, true, 7},
                  {"&O200000", 0, true, 8},
                  {"&1234567", 0, true, 8},
                  {"1E40", 0, true, 4},
                  {"-1E39", 0, true, 5},
                  {"1E99999999999999999999", 0, true, 22},
                  {"1000000000000000000000000000000000000000", 0, true, 40},
                  {"3.4E38", 3.4E38, false, 6},
                  {"3.5E38", 0, true, 6},
                  {"1E-50", 1E-50, false, 5},
                  {"1E-99999999999999999999", 0, false, 23},
                  {"0E99999", 0, false, 7},
                  {"40000", 40000, false, 5},
              },
              isBlank);
}

}  // namespace
}  // namespace merv
