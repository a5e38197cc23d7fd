#pragma once
// The display when standard output is a terminal: UTF-8 glyphs, CR LF line ends, relative
// cursor moves, the terminal bell and the cursor shape of insert mode. It draws on the normal
// screen, so what it showed stays after merv ends.

#include <string_view>

#include "platform/console/buffered_display.h"

namespace merv {

// The terminal's own cursor shape, set again when insert mode ends and at exit.
inline constexpr std::string_view kDefaultCursorShape = "\x1b[0 q";

class AnsiDisplay final : public BufferedDisplay {
 public:
  explicit AnsiDisplay(int columns, Sink sink = {}) : BufferedDisplay(columns, std::move(sink)) {}

  bool interactive() const override { return true; }
  void clear() override;
  void showGlyph(std::uint8_t byte) override;
  void newLine() override;
  void moveCursor(int lineDelta, int column) override;
  void bell() override;
  void setInsertCursor(bool insert) override;
};

// The width of the text mode on the terminal `fd`: 80 columns, or 40 when the terminal is
// narrower than 80. A terminal that does not tell its size counts as wide.
int terminalTextWidth(int fd);

}  // namespace merv
