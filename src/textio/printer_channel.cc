/*
 * Sends text and line ends byte by byte through one routine, which keeps the column shared by the
 * printer's channels and breaks lines at the width.
 */
#include "textio/printer_channel.h"

#include "bytes/line_ends.h"
#include "failure/failure.h"

namespace merv {

void PrinterChannel::writeBytes(std::string_view bytes) {
  for (char c : bytes) print(static_cast<std::uint8_t>(c));
}

void PrinterChannel::writeLineEnd() { print(line_ends::kCarriageReturn); }

void PrinterChannel::send(std::uint8_t byte) {
  switch (printer_.port.send(byte)) {
    case PrinterStatus::Ready:
      return;
    case PrinterStatus::OutOfPaper:
      raiseFailure(kOutOfPaper);
    case PrinterStatus::DeviceFault:
      raiseFailure(kDeviceFault);
    case PrinterStatus::Timeout:
      raiseFailure(kDeviceTimeout);
  }
}

void PrinterChannel::print(std::uint8_t byte) {
  // Sent before counting, so a byte that fails leaves the column unchanged.
  send(byte);
  if (byte == static_cast<std::uint8_t>(line_ends::kCarriageReturn)) send(line_ends::kLineFeed);
  if (!printer_.column.count(byte)) return;
  // At width 80, reaching column 80 sends CR and LF at once through a nested print; width 255
  // never breaks.
  if (printer_.column.value() == width() && width() != kNoLineLimit) writeLineEnd();
}

}  // namespace merv
