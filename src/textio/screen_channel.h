#pragma once
// The screen as an output channel: its width and column are the screen model's.

#include "platform/console/screen.h"
#include "textio/output_channel.h"

namespace merv {

class ScreenChannel final : public OutputChannel {
 public:
  explicit ScreenChannel(Screen& screen) : OutputChannel(screen.width()), screen_(screen) {}

  ChannelKind kind() const override { return ChannelKind::Screen; }
  int column() const override { return screen_.column(); }
  void close() override { screen_.flush(); }
  Screen& screen() { return screen_; }

 protected:
  void writeBytes(std::string_view bytes) override { screen_.write(bytes); }
  void writeLineEnd() override { screen_.lineEnd(); }

 private:
  Screen& screen_;
};

}  // namespace merv
