/*
 * Turns one typed line into a text or whole-number item, with an outcome that tells the caller
 * whether to ask again. The quoted and the numeric forms take their item from the front, then
 * refuse the line if more than blanks is left.
 */
#include "textio/reply_parser.h"

#include "failure/failure.h"
#include "numbers/number_text.h"
#include "numbers/whole_number.h"

namespace merv {

namespace {

constexpr char kBlank = ' ';
constexpr char kQuote = '"';
constexpr char kComma = ',';

bool isBlank(char c) { return c == kBlank; }

std::string_view skipBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(kBlank);
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view dropTrailingBlanks(std::string_view text) {
  std::size_t end = text.find_last_not_of(kBlank);
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Nothing but blanks may follow the one item of a reply.
bool onlyBlanks(std::string_view rest) { return skipBlanks(rest).empty(); }

}  // namespace

TextReply parseTextReply(std::string_view line) {
  std::string_view rest = skipBlanks(line);
  if (!rest.empty() && rest.front() == kQuote) {
    rest.remove_prefix(1);
    std::size_t close = rest.find(kQuote);
    // Without a closing quote, close is npos and the item runs to the end of the line, trailing
    // blanks included.
    std::string_view item = rest.substr(0, close);
    std::string_view after = close == std::string_view::npos ? "" : rest.substr(close + 1);
    if (!onlyBlanks(after)) return {ReplyOutcome::Malformed, {}};
    return {ReplyOutcome::Accepted, std::string(item)};
  }
  // A comma anywhere refuses an unquoted reply, even as its last character.
  if (rest.find(kComma) != std::string_view::npos) return {ReplyOutcome::Malformed, {}};
  return {ReplyOutcome::Accepted, std::string(dropTrailingBlanks(rest))};
}

WholeNumberReply parseWholeNumberReply(std::string_view line) {
  ScannedNumber number = scanNumber(line, isBlank);
  // Checked before the range, so a number too large with letters behind it is malformed, not an
  // overflow.
  if (!onlyBlanks(line.substr(number.consumed))) return {ReplyOutcome::Malformed, 0};
  if (number.outOfRange) return {ReplyOutcome::OutOfRange, 0};
  try {
    // A number the scan accepts can still be too large for a whole number, such as 40000; the
    // rounding then raises.
    return {ReplyOutcome::Accepted, roundToWhole(number.value)};
  } catch (const Failure&) {
    return {ReplyOutcome::OutOfRange, 0};
  }
}

}  // namespace merv
