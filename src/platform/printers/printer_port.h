#pragma once
// One of the machine's three printer ports.

#include <cstdint>

namespace merv {

enum class PrinterStatus { Ready, OutOfPaper, DeviceFault, Timeout };

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Whether the machine has a printer on this port (decided at the start of the run, without
  // touching the printer).
  virtual bool present() const = 0;
  // Opens the port for the report and initialises its printer; a port already open stays as it
  // is. Raises 68 "Device Unavailable" when no printer answers there, with the cause.
  virtual void open() = 0;
  // Sends one byte and gives the printer's status afterwards; a port that is not open is at
  // fault.
  virtual PrinterStatus send(std::uint8_t byte) = 0;
};

}  // namespace merv
