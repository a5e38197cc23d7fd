/*
 * Prepares the process in a fixed order, descriptors first, then signal handlers, then the memory
 * reserve, and gives up at the first step that reports failure. At the end it settles between a
 * signal and the exit status.
 */
#include "platform/process/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/process/memory_reserve.h"
#include "platform/process/signals.h"

namespace merv {

namespace {

constexpr int kStandardDescriptors = 3;
constexpr int kStandardError = 2;
constexpr std::string_view kNoNullDevice = ": cannot open /dev/null for a closed standard descriptor\n";

bool isClosed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

// An open takes the lowest free descriptor, so going up from 0 each closed one is filled.
bool openClosedStandardDescriptors() {
  // With 0 and 2 closed, the first open gives 0 and the second 2, as 1 is taken.
  for (int fd = 0; fd < kStandardDescriptors; ++fd) {
    if (!isClosed(fd)) continue;
    int opened = open("/dev/null", O_RDWR);
    if (opened == fd) continue;
    // Any other descriptor has not filled the gap, so it is not kept; a failed open gives -1, with
    // nothing to close.
    if (opened >= 0) close(opened);
    return false;
  }
  return true;
}

// Written without allocating: the process may have next to no memory.
void reportNoNullDevice(std::string_view program) {
  // If descriptor 2 is still closed, this write fails and the message is lost.
  [[maybe_unused]] ssize_t ignored = write(kStandardError, program.data(), program.size());
  ignored = write(kStandardError, kNoNullDevice.data(), kNoNullDevice.size());
}

}  // namespace

bool startProcess() {
  if (!openClosedStandardDescriptors()) {
    reportNoNullDevice("merv");
    return false;
  }
  signals::install();
  memory::keepFreedMemory();
  if (!memory::holdReserve()) {
    memory::reportOutOfMemory();
    return false;
  }
  return true;
}

bool startToolProcess() {
  constexpr std::string_view kTool = "merv-catalogue";
  if (!openClosedStandardDescriptors()) {
    reportNoNullDevice(kTool);
    return false;
  }
  signals::install();
  signals::endWorkOnInterrupt();
  if (!memory::holdReserve()) {
    memory::reportOutOfMemory(kTool);
    return false;
  }
  return true;
}

int finishProcess(int exitStatus) {
  // A signal to end by goes before exitStatus.
  if (int signal = signals::signalToEndBy(); signal != 0) signals::endBySignal(signal);
  return exitStatus;
}

}  // namespace merv
