#pragma once
// A printer: its port and the column it has reached, which belongs to the printer and carries
// over from one channel opened on it to the next. A channel opened on it starts with the
// printer's default width of 80.

#include <cstdint>
#include <string_view>

#include "platform/printers/printer_port.h"
#include "textio/column_counter.h"
#include "textio/output_channel.h"

namespace merv {

inline constexpr int kPrinterDefaultWidth = 80;

struct Printer {
  PrinterPort& port;
  ColumnCounter column{};
};

class PrinterChannel final : public OutputChannel {
 public:
  explicit PrinterChannel(Printer& printer)
      : OutputChannel(kPrinterDefaultWidth), printer_(printer) {}

  ChannelKind kind() const override { return ChannelKind::Printer; }
  int column() const override { return printer_.column.value(); }
  void close() override {}

 protected:
  void writeBytes(std::string_view bytes) override;
  void writeLineEnd() override;

 private:
  // Sends one byte; a printer out of paper, in a device fault or timed out raises that
  // failure (27, 25, 24).
  void send(std::uint8_t byte);
  // The printer write: the byte, LF after CR, the column, the line end at the width.
  void print(std::uint8_t byte);

  Printer& printer_;
};

}  // namespace merv
