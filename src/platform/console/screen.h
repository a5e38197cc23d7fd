#pragma once
// The screen model: one text area `width` columns wide (80, or 40 on a narrow display), with
// the cursor's column, the wrap after the last column and the meaning of each control code.
// It is the same whatever the display is; the Display only renders what it decides.

#include <cstdint>
#include <string_view>

#include "platform/console/display.h"

namespace merv {

class Screen {
 public:
  explicit Screen(Display& display);

  int width() const { return width_; }
  int column() const { return column_; }  // 0-based cursor column
  bool interactive() const { return display_.interactive(); }

  // Clears the screen; the cursor goes to the top left corner.
  void clear();
  // The screen's character write: CR and LF are line ends; a tab writes one blank and then
  // blanks until the column is a multiple of 8; BEL beeps; FF clears the screen; 28 and 29
  // move the cursor right and left; other bytes below 32 show their glyphs. After the last
  // column the cursor goes to the start of the next line by itself.
  void put(std::uint8_t byte);
  void write(std::string_view bytes);
  // Shows the glyph of any byte at the cursor, control codes included, as the line editor
  // shows a typed character.
  void showGlyph(std::uint8_t byte) {
    display_.showGlyph(byte);
    advance();
  }
  void lineEnd();
  void beep();
  // Moves the cursor `positions` character cells along the lines (negative: back), as the
  // line editor does over a reply that wraps.
  void moveCursorBy(int positions);
  void setInsertCursor(bool insert);
  void flush();

 private:
  void advance();

  Display& display_;
  int width_;
  int column_ = 0;
};

}  // namespace merv
