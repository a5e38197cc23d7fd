#pragma once
// A printer port on a Linux printer device: port n is /dev/lp(n-1), or /dev/usb/lp(n-1) where
// only that exists. The port is present when its device exists and the process may write to
// it, which is asked without opening it, so that a run never disturbs a printer that it does
// not print on; the device is opened, and the printer reset, when the port is opened as the
// report.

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

  bool present() const override { return absence_ == 0; }
  // A device that opens but has no printer behind it (ENXIO, ENODEV) is unavailable; the
  // cause names the port and the devices it was looked for on.
  void open() override;
  // Waits for the device to take the byte, at most the time-out, then reads its status.
  PrinterStatus send(std::uint8_t byte) override;

 private:
  LinuxPrinterPort(std::string devicePath, std::string shownName,
                   std::chrono::milliseconds timeout);

  std::optional<PrinterStatus> trySend(std::uint8_t byte) const;
  PrinterStatus status() const;

  std::string devicePath_;
  std::string shownName_;  // "LPT1: (/dev/lp0, /dev/usb/lp0)", for the cause of a failure
  int absence_;            // 0 when present, else the errno of the look at the device
  int fd_;
  std::chrono::milliseconds timeout_;
};

}  // namespace merv
