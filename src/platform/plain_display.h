#pragma once
// The display when standard output is a pipe or a file: plain UTF-8 text, LF line ends, the
// form feed as the byte 0Ch, no cursor moves and no bell.

#include <functional>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace merv {

class PlainDisplay final : public Display {
 public:
  using Sink = std::function<void(std::string_view)>;
  // Without a sink everything drawn stays in text(), as tests read it.
  explicit PlainDisplay(int columns = 80, Sink sink = {})
      : columns_(columns), sink_(std::move(sink)) {}

  int columns() const override { return columns_; }
  bool interactive() const override { return false; }
  void clear() override;
  void showGlyph(std::uint8_t byte) override;
  void newLine() override { out_ += '\n'; }
  void moveCursor(int, int) override {}
  void bell() override {}
  void setInsertCursor(bool) override {}
  void flush() override;

  const std::string& text() const { return out_; }

 private:
  int columns_;
  Sink sink_;
  std::string out_;
  bool started_ = false;  // the clear at the start of the run writes nothing
};

}  // namespace merv
