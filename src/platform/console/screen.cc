/*
 * Turns a stream of bytes into display calls and keeps the cursor's column, so that tabs, wraps
 * and cursor moves follow the same arithmetic on each display. put() separates control codes from
 * glyphs, and a shown glyph goes on to advance(), where the wrap happens.
 */
#include "platform/console/screen.h"

#include "bytes/line_ends.h"

namespace merv {

namespace {
using line_ends::kCarriageReturn;
using line_ends::kLineFeed;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr int kTabWidth = 8;
}  // namespace

Screen::Screen(Display& display) : display_(display), width_(display.columns()) {}

void Screen::clear() {
  display_.clear();
  column_ = 0;
}

void Screen::put(std::uint8_t byte) {
  switch (byte) {
    case kCarriageReturn:
    case kLineFeed:
      lineEnd();
      return;
    case kTab:
      do {
        // Goes through put() so that a tab can wrap like text; the wrap sets the column to 0,
        // which also ends the loop.
        put(' ');
      } while (column_ % kTabWidth != 0);
      return;
    case kBell:
      beep();
      return;
    case kFormFeed:
      clear();
      return;
    case kCursorRight:
      moveCursorBy(1);
      return;
    case kCursorLeft:
      moveCursorBy(-1);
      return;
    default:
      display_.showGlyph(byte);
      advance();
  }
}

void Screen::write(std::string_view bytes) {
  for (char c : bytes) put(static_cast<std::uint8_t>(c));
}

void Screen::advance() {
  if (++column_ == width_) {
    display_.newLine();
    column_ = 0;
  }
}

void Screen::lineEnd() {
  display_.newLine();
  column_ = 0;
}

void Screen::beep() { display_.bell(); }

void Screen::moveCursorBy(int positions) {
  int target = column_ + positions;
  // Rounds down for targets before the line's start: with width 80, column 0 and a move of -1,
  // lines is -((1 + 79) / 80) = -1 and the column -1 + 80 = 79.
  int lines = target >= 0 ? target / width_ : -((-target + width_ - 1) / width_);
  int column = target - lines * width_;
  display_.moveCursor(lines, column);
  column_ = column;
}

void Screen::setInsertCursor(bool insert) { display_.setInsertCursor(insert); }

void Screen::flush() { display_.flush(); }

}  // namespace merv
