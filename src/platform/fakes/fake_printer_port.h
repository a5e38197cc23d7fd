#pragma once
// A printer port for tests: keeps the bytes it receives and fails on demand once so many bytes
// are printed.

#include <cstddef>
#include <optional>
#include <string>

#include "failure/failure.h"
#include "platform/printers/printer_port.h"

namespace merv {

class FakePrinterPort final : public PrinterPort {
 public:
  explicit FakePrinterPort(bool present = true) : present_(present) {}

  bool present() const override { return present_; }
  // Opened and initialised; one not present is unavailable.
  void open() override {
    if (!present_) raiseFailure(kDeviceUnavailable);
    opened_ = true;
  }

  PrinterStatus send(std::uint8_t byte) override {
    if (limit_ && printed_.size() >= *limit_) return failure_;
    printed_ += static_cast<char>(byte);
    return PrinterStatus::Ready;
  }

  const std::string& printed() const { return printed_; }
  // Whether the port was opened, and its printer initialised, in the run.
  bool opened() const { return opened_; }

  void runOutOfPaperAfter(std::size_t bytes) { failAfter(bytes, PrinterStatus::OutOfPaper); }
  // Once `bytes` bytes are printed, every further byte is refused with `status`.
  void failAfter(std::size_t bytes, PrinterStatus status) {
    limit_ = bytes;
    failure_ = status;
  }

 private:
  bool present_;
  bool opened_ = false;
  std::string printed_;
  std::optional<std::size_t> limit_;
  PrinterStatus failure_ = PrinterStatus::Ready;
};

}  // namespace merv
