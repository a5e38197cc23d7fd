#pragma once
// The real machine: the terminal or the pipes of standard input and output, the files of the
// current directory, the Linux printer ports and the system clock.

#include <memory>

#include "platform/display.h"
#include "platform/linux_printer_port.h"
#include "platform/platform.h"
#include "platform/posix_file_system.h"
#include "platform/posix_keyboard.h"
#include "platform/system_clock.h"

namespace merv {

class PosixPlatform {
 public:
  PosixPlatform();
  // Sets the terminal's default cursor shape again; the keyboard then restores the terminal.
  ~PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  bool terminalOutput_;
  std::unique_ptr<Display> display_;
  PosixKeyboard keyboard_;
  PosixFileSystem files_;
  LinuxPrinterPort printer1_{1};
  LinuxPrinterPort printer2_{2};
  LinuxPrinterPort printer3_{3};
  SystemClock clock_;
  Platform platform_;
};

}  // namespace merv
