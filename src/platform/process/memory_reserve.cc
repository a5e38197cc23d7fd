#include "platform/process/memory_reserve.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string_view>

namespace merv::memory {

namespace {

constexpr int kStandardError = 2;
constexpr std::string_view kOutOfMemory = ": out of memory\n";

// Taken from the heap (below the size that malloc maps on its own), where the exception and
// the small pieces of the failure report are allocated. It is also larger than the runtime's
// own pool for exceptions, which that heap had to hold when the program started.
constexpr std::size_t kReserveSize = 96 * 1024;

// The one piece of state of the process besides its signal flags: the handler of a failed
// allocation can reach nothing else.
void* reserve = nullptr;

void onAllocationFailure() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

bool holdReserve() {
  if (reserve == nullptr) reserve = std::malloc(kReserveSize);
  if (reserve == nullptr) return false;
  std::set_new_handler(onAllocationFailure);
  return true;
}

void keepFreedMemory() {
  // The largest threshold the allocator takes, and a trim threshold far above any heap of a
  // run's: the catalogue's cache of 8 MiB at most, the batches of a few workers.
  constexpr int kMappedFrom = 32 * 1024 * 1024;
  constexpr int kTrimmedFrom = 1024 * 1024 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMappedFrom);
  mallopt(M_TRIM_THRESHOLD, kTrimmedFrom);
}

void reportOutOfMemory(std::string_view program) {
  [[maybe_unused]] ssize_t ignored = write(kStandardError, program.data(), program.size());
  ignored = write(kStandardError, kOutOfMemory.data(), kOutOfMemory.size());
}

}  // namespace merv::memory
