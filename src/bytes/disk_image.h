#pragma once
// Whether the start of a file is the boot sector of a FAT disk image, as mformat writes one
// and a diskette holds it: a jump at its start, the signature 55h AAh at the end of the
// sector, and a BIOS parameter block whose sizes a FAT file system can have.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace merv {

namespace disk_image {
inline constexpr std::size_t kBootSectorSize = 512;
inline constexpr std::size_t kSignatureOffset = 510;
inline constexpr std::size_t kBytesPerSectorOffset = 11;
inline constexpr std::size_t kSectorsPerClusterOffset = 13;
inline constexpr std::size_t kReservedSectorsOffset = 14;
inline constexpr std::size_t kFatCountOffset = 16;
inline constexpr unsigned char kShortJump = 0xEB;
inline constexpr unsigned char kNearJump = 0xE9;

inline unsigned byteAt(std::string_view bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes[offset]);
}
inline unsigned littleEndian16(std::string_view bytes, std::size_t offset) {
  return byteAt(bytes, offset) | byteAt(bytes, offset + 1) << 8;
}
inline bool isPowerOfTwo(unsigned value) { return value != 0 && (value & (value - 1)) == 0; }
}  // namespace disk_image

inline bool looksLikeFatImage(std::string_view head) {
  using namespace disk_image;
  if (head.size() < kBootSectorSize) return false;
  if (byteAt(head, kSignatureOffset) != 0x55 || byteAt(head, kSignatureOffset + 1) != 0xAA) {
    return false;
  }
  const unsigned jump = byteAt(head, 0);
  const unsigned bytesPerSector = littleEndian16(head, kBytesPerSectorOffset);
  return (jump == kShortJump || jump == kNearJump) && isPowerOfTwo(bytesPerSector) &&
         bytesPerSector >= 512 && bytesPerSector <= 4096 &&
         isPowerOfTwo(byteAt(head, kSectorsPerClusterOffset)) &&
         littleEndian16(head, kReservedSectorsOffset) >= 1 && byteAt(head, kFatCountOffset) >= 1;
}

}  // namespace merv
