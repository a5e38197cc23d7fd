/*
 * Serves reads by offset from a string in memory, zero-filling past its end.
 */
#include "platform/files/in_memory_file.h"

#include <algorithm>
#include <cstring>

namespace merv {

std::size_t InMemoryFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  // The offset is tested first so the unsigned subtraction cannot wrap: 10 bytes, offset 8, size 4
  // give 2.
  const std::size_t held =
      offset >= bytes_.size()
          ? 0
          : static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
  if (held > 0) std::memcpy(buffer, bytes_.data() + offset, held);
  std::memset(buffer + held, 0, size - held);
  return held;
}

}  // namespace merv
