/*
 * Sends bytes to a printer port and keeps the printer's column in step with them. A line end is
 * itself a printed CR, so text and line ends both pass through print.
 */
#include "textio/printer_channel.h"

#include "failure/failure.h"

namespace merv {

namespace {
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kFirstPrintable = 32;
constexpr int kColumnModulus = 256;
}  // namespace

void PrinterChannel::writeBytes(std::string_view bytes) {
  for (char c : bytes) print(static_cast<std::uint8_t>(c));
}

void PrinterChannel::writeLineEnd() { print(kCarriageReturn); }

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
  send(byte);
  if (byte == kCarriageReturn) {
    send(kLineFeed);
    printer_.column = 0;
    return;
  }
  if (byte < kFirstPrintable) return;
  printer_.column = (printer_.column + 1) % kColumnModulus;
  // At width 80 the 80th printable byte brings on a CR, which re-enters print once and leaves the
  // column at 0. At width 255 no line end is added, and the column goes from 255 to 0.
  if (printer_.column == width() && width() != kNoLineLimit) writeLineEnd();
}

}  // namespace merv
