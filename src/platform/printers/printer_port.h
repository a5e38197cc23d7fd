#pragma once
// One of the machine's three printer ports.

#include <cstdint>

namespace merv {

enum class PrinterStatus { Ready, OutOfPaper, DeviceFault, Timeout };

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Whether the machine has a printer on this port (decided at the start of the run).
  virtual bool present() const = 0;
  virtual void initialise() = 0;
  // Sends one byte and gives the printer's status afterwards.
  virtual PrinterStatus send(std::uint8_t byte) = 0;
};

}  // namespace merv
