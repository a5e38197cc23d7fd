#pragma once
// A printer port on a Linux printer device: port n is /dev/lp(n-1), or /dev/usb/lp(n-1) where
// only that exists. The device is opened once, when the port is made (the start of the run);
// a port whose device does not open for writing has no printer for the whole run.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/printers/printer_port.h"

namespace merv {

class LinuxPrinterPort final : public PrinterPort {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

  explicit LinuxPrinterPort(int port, std::chrono::milliseconds timeout = kDefaultTimeout);
  // The port on any device or file, for tests.
  explicit LinuxPrinterPort(const std::string& devicePath,
                            std::chrono::milliseconds timeout = kDefaultTimeout);
  ~LinuxPrinterPort() override;
  LinuxPrinterPort(const LinuxPrinterPort&) = delete;
  LinuxPrinterPort& operator=(const LinuxPrinterPort&) = delete;

  // Whether a device of that path is there.
  using DeviceExists = bool (*)(const std::string& path);
  // The device of port n (1 to 3), as `exists` finds the devices (the machine's, unless a test
  // gives its own).
  static std::string devicePath(int port, DeviceExists exists = deviceExists);
  static bool deviceExists(const std::string& path);

  bool present() const override { return fd_ >= 0; }
  void initialise() override;
  // Waits for the device to take the byte, at most the time-out, then reads its status.
  PrinterStatus send(std::uint8_t byte) override;

 private:
  std::optional<PrinterStatus> trySend(std::uint8_t byte) const;
  PrinterStatus status() const;

  int fd_;
  std::chrono::milliseconds timeout_;
};

}  // namespace merv
