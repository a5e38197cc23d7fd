#pragma once
// The report as text for Linux tools, on standard output: each line in UTF-8
// with an LF line end, every byte below 32 as the glyph the screen shows for it (so no escape
// sequence of a compare line reaches a terminal), the page end as a form feed, and neither
// block filler nor end mark. No line limit, as a disk file.

#include <memory>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "textio/column_counter.h"
#include "textio/output_channel.h"

namespace merv {

class TextStreamChannel final : public OutputChannel {
 public:
  explicit TextStreamChannel(std::unique_ptr<OutputFile> file);

  ChannelKind kind() const override { return ChannelKind::DiskFile; }
  int column() const override { return column_.value(); }
  void writePageEnd() override;
  // Hands the lines held to the stream. A write that fails is standard output lost
  // (ScreenLost), which ends the run as it ends it for the screen.
  void flush();
  // Flushes and closes the stream; a failure still closes it.
  void close() override;
  bool isOpen() const { return file_ != nullptr; }

 protected:
  void writeBytes(std::string_view bytes) override;
  void writeLineEnd() override;

 private:
  void flushWhenFull();

  std::unique_ptr<OutputFile> file_;
  std::string held_;
  ColumnCounter column_;
};

}  // namespace merv
