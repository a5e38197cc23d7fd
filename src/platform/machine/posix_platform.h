#pragma once
// The real machine: the terminal or the pipes of standard input and output, the files of the
// current directory, the Linux printer ports, the system clock and the system's threads.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "failure/run_end.h"
#include "platform/archives/libarchive_lister.h"
#include "platform/console/display.h"
#include "platform/printers/linux_printer_port.h"
#include "platform/machine/platform.h"
#include "platform/files/posix_file_system.h"
#include "platform/clock/system_clock.h"
#include "platform/threads/posix_threads.h"

namespace merv {

// How the run meets its user: the terminal or the pipes (the interactive program), or the
// answers of a scripted run, with or without a screen on standard output.
struct PlatformOptions {
  std::optional<std::string> answers;  // the piped-input bytes of a scripted run's answers
  bool quiet = false;                  // nothing on standard output
};

// Standard output as the screen's sink. The first write that fails ends the run with
// ScreenLost; everything after it is dropped, so that the end of the run still closes every
// channel. A failure while an ending signal is pending (a terminal that hung up) is only
// dropped: the run is ending as that signal asks.
class StandardOutput {
 public:
  void write(std::string_view bytes);
  // Each line end as the terminal on standard output wants it (see terminal_line_ends.h).
  void writeToTerminal(std::string_view bytes);
  // From now on a failure is dropped without ending anything: the end of the process.
  void dropFailures() { lost_ = true; }

 private:
  bool lost_ = false;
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
  StandardOutput output_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<Keyboard> keyboard_;
  PosixFileSystem files_;
  LinuxPrinterPort printer1_{1};
  LinuxPrinterPort printer2_{2};
  LinuxPrinterPort printer3_{3};
  SystemClock clock_;
  ArchiveLibrary archives_;
  PosixThreads threads_;
  Platform platform_;
};

// The end of a process whose run lost standard output: one line on standard error that says
// why, and exit status 1; for a closed pipe nothing is said and the process ends by SIGPIPE,
// as a writer to a closed pipe does. Call it once the platform is gone (the terminal restored).
int endAfterLostOutput(const ScreenLost& lost, std::string_view program = "merv");

// Text written to standard output outside a run (the usage, the version, a summary, a check's
// findings), whole: gives 0, or where it cannot be written ends as endAfterLostOutput does.
int writeStandardOutput(std::string_view text, std::string_view program);

}  // namespace merv
