#pragma once
// Where the screen model (screen.h) draws: a terminal, or a pipe or file on standard output.
// It renders; it keeps no column of its own.

#include <cstdint>

namespace merv {

class Display {
 public:
  virtual ~Display() = default;
  // The width of the text mode: 80 columns, or 40 on a display narrower than 80.
  virtual int columns() const = 0;
  // True for a terminal, on which the cursor can be moved and replies are echoed key by key.
  virtual bool interactive() const = 0;
  // Clears the screen and puts the cursor in the top left corner (start of run, form feed).
  virtual void clear() = 0;
  // Shows the glyph of a code-page-437 byte at the cursor; the cursor moves one column on.
  virtual void showGlyph(std::uint8_t byte) = 0;
  // Moves the cursor to the first column of the next line.
  virtual void newLine() = 0;
  // Moves the cursor by whole lines (negative: up) and then to `column` (0-based).
  virtual void moveCursor(int lineDelta, int column) = 0;
  virtual void bell() = 0;
  // The cursor shape: larger in the line editor's insert mode.
  virtual void setInsertCursor(bool insert) = 0;
  // Hands what was drawn to the device.
  virtual void flush() = 0;
};

}  // namespace merv
