#pragma once
// Little-endian words in the bytes of a medium's headers, and the DOS date and time words
// that directories keep.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media/medium_directory.h"

namespace merv::little_endian {

inline unsigned byteAt(std::string_view bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes[offset]);
}
inline std::uint16_t word16(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8);
}
inline std::uint32_t word32(std::string_view bytes, std::size_t offset) {
  return word16(bytes, offset) | static_cast<std::uint32_t>(word16(bytes, offset + 2)) << 16;
}

// A DOS date word (year since 1980, month, day) and time word (hour, minute, two-second
// units); all zero stays all zero, for a medium that kept no date.
inline DosStamp dosStamp(std::uint16_t date, std::uint16_t time) {
  if (date == 0 && time == 0) return {};
  return DosStamp{1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F,
                  time >> 11,         (time >> 5) & 0x3F, (time & 0x1F) * 2};
}

}  // namespace merv::little_endian
