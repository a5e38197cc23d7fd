#pragma once
// The real machine: the terminal or the pipes of standard input and output, the files of the
// current directory, the Linux printer ports and the system clock.

#include <memory>
#include <optional>
#include <string>

#include "platform/console/display.h"
#include "platform/printers/linux_printer_port.h"
#include "platform/machine/platform.h"
#include "platform/files/posix_file_system.h"
#include "platform/clock/system_clock.h"

namespace merv {

// How the run meets its user: the terminal or the pipes (the interactive program), or the
// answers of a scripted run, with or without a screen on standard output.
struct PlatformOptions {
  std::optional<std::string> answers;  // the piped-input bytes of a scripted run's answers
  bool quiet = false;                  // nothing on standard output
};

class PosixPlatform {
 public:
  explicit PosixPlatform(const PlatformOptions& options = {});
  // Sets the terminal's default cursor shape again; the keyboard then restores the terminal.
  ~PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  bool terminalOutput_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Keyboard> keyboard_;
  PosixFileSystem files_;
  LinuxPrinterPort printer1_{1};
  LinuxPrinterPort printer2_{2};
  LinuxPrinterPort printer3_{3};
  SystemClock clock_;
  Platform platform_;
};

}  // namespace merv
