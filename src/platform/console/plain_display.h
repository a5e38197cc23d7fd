#pragma once
// The display when standard output is a pipe or a file: plain UTF-8 text, LF line ends, the
// form feed as the byte 0Ch, no cursor moves and no bell.

#include "platform/console/buffered_display.h"

namespace merv {

class PlainDisplay final : public BufferedDisplay {
 public:
  explicit PlainDisplay(int columns = 80, Sink sink = {})
      : BufferedDisplay(columns, std::move(sink)) {}

  bool interactive() const override { return false; }
  void clear() override;
  void showGlyph(std::uint8_t byte) override;
  void newLine() override { draw('\n'); }
  void moveCursor(int, int) override {}
  void bell() override {}
  void setInsertCursor(bool) override {}

 private:
  bool started_ = false;  // the clear at the start of the run writes nothing
};

}  // namespace merv
