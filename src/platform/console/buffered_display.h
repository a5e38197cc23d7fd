#pragma once
// What the displays share: the width of the text mode and a buffer of what was drawn, handed
// to a sink (standard output) at flush; without a sink it stays in text(), as tests read it.

#include <functional>
#include <string>
#include <string_view>

#include "platform/console/display.h"

namespace merv {

class BufferedDisplay : public Display {
 public:
  using Sink = std::function<void(std::string_view)>;

  int columns() const override { return columns_; }
  void flush() override {
    if (!sink_ || out_.empty()) return;
    sink_(out_);
    out_.clear();
  }
  const std::string& text() const { return out_; }

 protected:
  BufferedDisplay(int columns, Sink sink) : columns_(columns), sink_(std::move(sink)) {}
  void draw(std::string_view bytes) {
    out_ += bytes;
    if (!bytes.empty()) last_ = bytes.back();
  }
  void draw(char byte) {
    out_ += byte;
    last_ = byte;
  }
  // The last byte drawn, also when it has been handed to the sink; 0 before any.
  char lastDrawn() const { return last_; }

 private:
  int columns_;
  Sink sink_;
  std::string out_;
  char last_ = 0;
};

}  // namespace merv
