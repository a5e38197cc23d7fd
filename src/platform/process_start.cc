/*
 * Readies the process: fills closed standard descriptors, then installs the signal handlers, then
 * takes the memory reserve. The descriptors come first so that no later open can land on 0, 1 or
 * 2; the first step that fails gives false.
 */
#include "platform/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/memory_reserve.h"
#include "platform/signals.h"

namespace merv {

namespace {

constexpr int kStandardDescriptors = 3;
constexpr int kStandardError = 2;
constexpr std::string_view kNoNullDevice =
    "merv: cannot open /dev/null for a closed standard descriptor\n";

bool isClosed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

// An open takes the lowest free descriptor, so going up from 0 each closed one is filled.
bool openClosedStandardDescriptors() {
  for (int fd = 0; fd < kStandardDescriptors; ++fd) {
    if (!isClosed(fd)) continue;
    // With 0 and 2 closed, the loop opens 0, skips 1 and opens 2; O_RDWR suits input and output
    // alike.
    int opened = open("/dev/null", O_RDWR);
    if (opened == fd) continue;
    if (opened >= 0) close(opened);
    return false;
  }
  return true;
}

}  // namespace

bool startProcess() {
  if (!openClosedStandardDescriptors()) {
    [[maybe_unused]] ssize_t ignored =
        write(kStandardError, kNoNullDevice.data(), kNoNullDevice.size());
    return false;
  }
  signals::install();
  if (!memory::holdReserve()) {
    memory::reportOutOfMemory();
    return false;
  }
  return true;
}

}  // namespace merv
