#include "platform/console/ansi_display.h"

#include <sys/ioctl.h>

#include "bytes/cp437.h"
#include "bytes/line_ends.h"

namespace merv {

namespace {
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
using line_ends::kCarriageReturn;
using line_ends::kLineFeed;
constexpr std::string_view kInsertCursor = "\x1b[3 q";
constexpr char kBell = '\a';
constexpr int kWideMode = 80;
constexpr int kNarrowMode = 40;

std::string controlSequence(int count, char final) {
  return "\x1b[" + std::to_string(count) + final;
}
}  // namespace

void AnsiDisplay::clear() { draw(kClearScreen); }

void AnsiDisplay::showGlyph(std::uint8_t byte) { draw(cp437GlyphUtf8(byte)); }

// Right after a cursor move to the first column only the LF is missing: a line end is one CR LF,
// never CR CR LF.
void AnsiDisplay::newLine() {
  if (lastDrawn() == kCarriageReturn) {
    draw(kLineFeed);
  } else {
    draw(line_ends::kCrLf);
  }
}

void AnsiDisplay::moveCursor(int lineDelta, int column) {
  if (lineDelta < 0) draw(controlSequence(-lineDelta, 'A'));
  if (lineDelta > 0) draw(controlSequence(lineDelta, 'B'));
  // From the first column: a carriage return also ends a wrap the terminal holds pending
  // after the last column.
  draw(kCarriageReturn);
  if (column > 0) draw(controlSequence(column, 'C'));
}

void AnsiDisplay::bell() { draw(kBell); }

void AnsiDisplay::setInsertCursor(bool insert) {
  draw(insert ? kInsertCursor : kDefaultCursorShape);
}

int terminalTextWidth(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kWideMode;
  return size.ws_col < kWideMode ? kNarrowMode : kWideMode;
}

}  // namespace merv
