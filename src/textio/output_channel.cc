#include "textio/output_channel.h"

#include <array>
#include <cstdio>

namespace merv {

namespace {
constexpr std::size_t kLongestItem = 255;
// Enough blanks for any tab: the target lies within a line of at most 255 columns.
constexpr std::array<char, kLongestItem> kBlankBytes = [] {
  std::array<char, kLongestItem> blanks{};
  blanks.fill(' ');
  return blanks;
}();
constexpr std::string_view kBlanks(kBlankBytes.data(), kBlankBytes.size());

// A whole number as its item: the sign character (blank or "-"), the digits, one blank.
std::string wholeNumberItem(int number) {
  std::string digits = std::to_string(number);
  return (number < 0 ? digits : ' ' + digits) + ' ';
}
}  // namespace

// The line width is limited here.
void OutputChannel::endLineUnlessFits(std::size_t length) {
  int column = this->column();
  bool fits = length <= kLongestItem && column <= width_ &&
              length <= static_cast<std::size_t>(width_ - column);
  if (!fits && column != 0) writeLineEnd();
}

void OutputChannel::writeWholeNumberLine(int number) {
  // The trailing blank belongs to the item, so the fit check counts it too.
  writeTextLine(wholeNumberItem(number));
}

// After the line end the column is 0 on every kind.
void OutputChannel::tabTo(int column) {
  const TabMove move = tabMove(column, this->column(), width_);
  if (move.lineEndFirst) writeLineEnd();
  if (move.blanks > 0) putPrintable(kBlanks.substr(0, static_cast<std::size_t>(move.blanks)));
}

std::string dateText(const Clock& clock) {
  CalendarDate date = clock.today();
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

}  // namespace merv
