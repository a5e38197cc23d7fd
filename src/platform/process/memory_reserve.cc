#include "platform/process/memory_reserve.h"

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

void reportOutOfMemory(std::string_view program) {
  [[maybe_unused]] ssize_t ignored = write(kStandardError, program.data(), program.size());
  ignored = write(kStandardError, kOutOfMemory.data(), kOutOfMemory.size());
}

}  // namespace merv::memory
