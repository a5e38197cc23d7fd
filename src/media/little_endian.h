/*
 * Builds unsigned values byte by byte, low byte first, whatever the host's byte order; callers
 * must make sure that the offsets lie inside the view.
 */
#pragma once
// Little-endian words in the bytes of a medium's headers.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace merv::little_endian {

inline unsigned byteAt(std::string_view bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes[offset]);
}
inline std::uint16_t word16(std::string_view bytes, std::size_t offset) {
  // Bytes 80h 01h give 0180h, which is 384.
  return static_cast<std::uint16_t>(byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8);
}
inline std::uint32_t word32(std::string_view bytes, std::size_t offset) {
  return word16(bytes, offset) | static_cast<std::uint32_t>(word16(bytes, offset + 2)) << 16;
}

}  // namespace merv::little_endian
