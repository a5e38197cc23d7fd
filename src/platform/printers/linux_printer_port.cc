#include "platform/printers/linux_printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/errno_failures.h"
#include "platform/process/signals.h"

namespace merv {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kNoDevice = -1;
// How long to wait before trying again when a device that polls as writable still refuses a
// byte (the parallel-port driver cannot be polled and always says writable).
constexpr int kRetryPauseMs = 10;

int remainingMs(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::string parallelDevice(int port) { return "/dev/lp" + std::to_string(port - 1); }
std::string usbDevice(int port) { return "/dev/usb/lp" + std::to_string(port - 1); }

std::string shownPort(int port) {
  return "LPT" + std::to_string(port) + ": (" + parallelDevice(port) + ", " + usbDevice(port) + ")";
}

// 0 when the device is there, is no folder, and the process may write to it; the errno of
// what is missing otherwise. Opens nothing.
int absenceOf(const std::string& path) {
  struct stat status{};
  if (stat(path.c_str(), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  return access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

}  // namespace

LinuxPrinterPort::LinuxPrinterPort(int port, std::chrono::milliseconds timeout)
    : LinuxPrinterPort(devicePath(port), shownPort(port), timeout) {}

LinuxPrinterPort::LinuxPrinterPort(const std::string& devicePath, std::chrono::milliseconds timeout)
    : LinuxPrinterPort(devicePath, devicePath, timeout) {}

LinuxPrinterPort::LinuxPrinterPort(std::string devicePath, std::string shownName,
                                   std::chrono::milliseconds timeout)
    : devicePath_(std::move(devicePath)),
      shownName_(std::move(shownName)),
      absence_(absenceOf(devicePath_)),
      fd_(kNoDevice),
      timeout_(timeout) {}

LinuxPrinterPort::~LinuxPrinterPort() {
  if (fd_ != kNoDevice) close(fd_);
}

bool LinuxPrinterPort::deviceExists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

std::string LinuxPrinterPort::devicePath(int port, DeviceExists exists) {
  std::string parallel = parallelDevice(port);
  std::string usb = usbDevice(port);
  return !exists(parallel) && exists(usb) ? usb : parallel;
}

// Opened without blocking, so that a printer that is busy does not hold the open; then reset
// as the machine resets a printer it opens. A device that knows no reset (a USB printer, a
// file) is ready as it is.
void LinuxPrinterPort::open() {
  if (fd_ != kNoDevice) return;
  if (!present()) raiseErrno(FileOperation::OpenPrinter, absence_, shownName_);
  for (;;) {
    fd_ = ::open(devicePath_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ != kNoDevice) break;
    if (errno != EINTR) raiseErrno(FileOperation::OpenPrinter, errno, shownName_);
  }
  ioctl(fd_, LPRESET);
}

PrinterStatus LinuxPrinterPort::send(std::uint8_t byte) {
  if (fd_ == kNoDevice) return PrinterStatus::DeviceFault;
  SteadyClock::time_point deadline = SteadyClock::now() + timeout_;
  for (;;) {
    // Ready also when the device shows an error: the write then tells which.
    if (!signals::awaitUnlessEnding(fd_, POLLOUT, remainingMs(deadline))) {
      return PrinterStatus::Timeout;
    }
    if (std::optional<PrinterStatus> sent = trySend(byte)) return *sent;
    if (remainingMs(deadline) == 0) return PrinterStatus::Timeout;
    signals::awaitUnlessEnding(kNoDevice, 0, kRetryPauseMs);
  }
}

// The status once the byte is written, or nothing when the device did not take it yet. The
// driver refuses a byte with ENOSPC when the paper is out and with EIO on a printer error.
std::optional<PrinterStatus> LinuxPrinterPort::trySend(std::uint8_t byte) const {
  ssize_t written = write(fd_, &byte, 1);
  if (written == 1) return status();
  if (written == 0 || errno == EAGAIN || errno == EINTR) return std::nullopt;
  return failureForErrno(FileOperation::PrintByte, errno) == kOutOfPaper
             ? PrinterStatus::OutOfPaper
             : PrinterStatus::DeviceFault;
}

// The status lines of the port; a device without them (not a printer port) is ready.
PrinterStatus LinuxPrinterPort::status() const {
  int lines = 0;
  if (ioctl(fd_, LPGETSTATUS, &lines) != 0) return PrinterStatus::Ready;
  if ((lines & LP_POUTPA) != 0) return PrinterStatus::OutOfPaper;
  if ((lines & LP_PERRORP) == 0) return PrinterStatus::DeviceFault;  // the error line is active low
  return PrinterStatus::Ready;
}

}  // namespace merv
