/*
 * Feeds typed replies to the text and whole number parsers and checks the verdict, plus the value
 * when the reply is accepted. Both parsers take exactly one item, and anything left over makes the
 * reply malformed. An empty or blank reply is accepted by both, as the empty text or as zero. Only
 * numbers can also be out of range, which is reported separately from malformed.
 */
#include "textio/reply_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merv {
namespace {

struct TextCase {
  std::string reply;
  ReplyOutcome outcome;
  std::string text;
};

TEST(ParseTextReply, TakesOneTextItemOrRefusesTheReply) {
  // Without quotes, blanks at both ends are dropped, inner blanks stay, and a comma spoils the
  // reply. A quote counts only as the first character after leading blanks, so ab"c keeps its
  // quote. Quoted text keeps its commas and blanks and may lack the closing quote; after a closing
  // quote only blanks may follow.
  const std::vector<TextCase> cases = {
      {"B:NEW.DAT", ReplyOutcome::Accepted, "B:NEW.DAT"},
      {"   B:NEW.DAT   ", ReplyOutcome::Accepted, "B:NEW.DAT"},
      {"My File  name ", ReplyOutcome::Accepted, "My File  name"},
      {"a,b", ReplyOutcome::Malformed, ""},
      {"abc,", ReplyOutcome::Malformed, ""},
      {",", ReplyOutcome::Malformed, ""},
      {"\"a,b\"", ReplyOutcome::Accepted, "a,b"},
      {"  \"  lead and trail  \"  ", ReplyOutcome::Accepted, "  lead and trail  "},
      {"\"open to the end ", ReplyOutcome::Accepted, "open to the end "},
      {"\"\"", ReplyOutcome::Accepted, ""},
      {"\"abc\" x", ReplyOutcome::Malformed, ""},
      {"\"abc\",", ReplyOutcome::Malformed, ""},
      {"ab\"c", ReplyOutcome::Accepted, "ab\"c"},
      {"", ReplyOutcome::Accepted, ""},
      {"     ", ReplyOutcome::Accepted, ""},
      {"\xB3\x80z", ReplyOutcome::Accepted, "\xB3\x80z"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE("reply: [" + c.reply + "]");
    TextReply reply = parseTextReply(c.reply);
    EXPECT_EQ(reply.outcome, c.outcome);
    // The text is compared only for accepted replies, so the rows for refused ones demand nothing
    // of it.
    if (c.outcome == ReplyOutcome::Accepted) {
      EXPECT_EQ(reply.text, c.text);
    }
  }
}

struct NumberCase {
  std::string reply;
  ReplyOutcome outcome;
  int value;
};

TEST(ParseWholeNumberReply, TakesOneRoundedWholeNumberOrRefusesTheReply) {
  // Halves round away from zero, so 12.5 gives 13 and -2.5 gives -3. The range is judged after
  // rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768 and does not. Blanks between
  // digits are skipped, so "8 12" is 812. &H is hexadecimal and a plain & octal: &17 is 8 + 7 =
  // 15, and &HFFFF is 65535 - 65536 = -1, while &H10000 needs more than 16 bits.
  const std::vector<NumberCase> cases = {
      {"12", ReplyOutcome::Accepted, 12},
      {"+12", ReplyOutcome::Accepted, 12},
      {"12%", ReplyOutcome::Accepted, 12},
      {"1.2E1", ReplyOutcome::Accepted, 12},
      {"  12  ", ReplyOutcome::Accepted, 12},
      {"12.5", ReplyOutcome::Accepted, 13},
      {"-2.5", ReplyOutcome::Accepted, -3},
      {"0.5", ReplyOutcome::Accepted, 1},
      {"12.4", ReplyOutcome::Accepted, 12},
      {"8 12", ReplyOutcome::Accepted, 812},
      {"&HC", ReplyOutcome::Accepted, 12},
      {"&HFFFF", ReplyOutcome::Accepted, -1},
      {"&17", ReplyOutcome::Accepted, 15},
      {"-32768", ReplyOutcome::Accepted, -32768},
      {"32767.4", ReplyOutcome::Accepted, 32767},
      {"", ReplyOutcome::Accepted, 0},
      {"    ", ReplyOutcome::Accepted, 0},
      {"12 or 8", ReplyOutcome::Malformed, 0},
      {"12x", ReplyOutcome::Malformed, 0},
      {"abc", ReplyOutcome::Malformed, 0},
      {"12,8", ReplyOutcome::Malformed, 0},
      {"\"12\"", ReplyOutcome::Malformed, 0},
      {"40000", ReplyOutcome::OutOfRange, 0},
      {"32767.5", ReplyOutcome::OutOfRange, 0},
      {"-32768.5", ReplyOutcome::OutOfRange, 0},
      {"1E40", ReplyOutcome::OutOfRange, 0},
      {"&H10000", ReplyOutcome::OutOfRange, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("reply: [" + c.reply + "]");
    WholeNumberReply reply = parseWholeNumberReply(c.reply);
    EXPECT_EQ(reply.outcome, c.outcome);
    if (c.outcome == ReplyOutcome::Accepted) {
      EXPECT_EQ(reply.value, c.value);
    }
  }
}

// Both faults are present, and the leftover x decides. The difference is visible to the user,
// since the console shows Overflow only for an out of range reply.
TEST(ParseWholeNumberReply, TextLeftOverOutweighsAnOutOfRangeNumber) {
  EXPECT_EQ(parseWholeNumberReply("40000 x").outcome, ReplyOutcome::Malformed);
}

}  // namespace
}  // namespace merv
