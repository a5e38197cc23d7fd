/*
 * Reads an archive's directory by hopping from header to header, reading at most 29 bytes at each
 * stop and computing the next offset from the stored size. Each member header becomes one
 * MediumEntry, while information items are only stepped over. The walk ends at the end mark or at
 * the first header that does not fit, and then `damage` says why and where, with the entries so
 * far kept. The check on a file's head works on bytes already in memory and shares the method
 * range with the walk.
 */
#include "media/arc_directory.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/dos_stamp.h"
#include "media/little_endian.h"
#include "media/medium_entry_names.h"

namespace merv {

namespace {

using little_endian::byteAt;
using little_endian::word16;
using little_endian::word32;

constexpr unsigned char kMark = 0x1A;
constexpr unsigned kEndOfArchive = 0;
constexpr unsigned kOldStored = 1;  // the only method whose header lacks the original size
constexpr unsigned kLastMemberMethod = 11;
constexpr unsigned kFirstInformationItem = 20;  // comments and control items, no members
constexpr unsigned kLastControlItem = 39;
constexpr std::size_t kNameOffset = 2;
constexpr std::size_t kNameBytes = 13;
constexpr std::size_t kStoredSizeOffset = 15;
constexpr std::size_t kDateOffset = 19;
constexpr std::size_t kTimeOffset = 21;
constexpr std::size_t kOriginalSizeOffset = 25;
// Mark 1, method 1, name 13, stored size 4, date 2, time 2 and CRC 2 make 25 bytes; the original
// size adds the last 4 of kHeaderSize.
constexpr std::size_t kOldHeaderSize = 25;
constexpr std::size_t kHeaderSize = 29;

std::string offsetText(std::uint64_t offset) { return "at byte " + std::to_string(offset); }

// Without a NUL in the field, `find` gives npos and all 13 bytes are the name.
std::string_view nameIn(std::string_view header) {
  std::string_view field = header.substr(kNameOffset, kNameBytes);
  return field.substr(0, field.find('\0'));
}

bool isMemberMethod(unsigned method) { return method >= kOldStored && method <= kLastMemberMethod; }
bool isItem(unsigned method) {
  return method >= kFirstInformationItem && method <= kLastControlItem;
}

}  // namespace

bool looksLikeArcArchive(std::string_view head) {
  // The shorter header is enough here, since no field behind the name is looked at.
  if (head.size() < kOldHeaderSize || byteAt(head, 0) != kMark) return false;
  if (!isMemberMethod(byteAt(head, 1))) return false;
  std::string_view field = head.substr(kNameOffset, kNameBytes);
  std::size_t end = field.find('\0');
  // Stricter than the walk: the name must be ended within its 13 bytes, so that other files
  // beginning with 1Ah are less often taken for an archive.
  if (end == 0 || end == std::string_view::npos) return false;
  for (char c : field.substr(0, end)) {
    if (static_cast<unsigned char>(c) <= ' ') return false;
  }
  return true;
}

MediumDirectory readArcDirectory(InputFile& file) {
  MediumDirectory directory;
  directory.kind = "ARC";
  const std::uint64_t length = file.length();
  std::uint64_t offset = 0;
  std::string header(kHeaderSize, '\0');
  while (true) {
    std::size_t held = file.readAt(offset, header.data(), header.size());
    // Two bytes suffice, as the end mark is only 1Ah and 0; the full length is checked once the
    // method is known.
    if (held < 2) {
      directory.damage = "the chain of members runs past the end of the file " + offsetText(offset);
      return directory;
    }
    if (byteAt(header, 0) != kMark) {
      directory.damage = "no member header " + offsetText(offset);
      return directory;
    }
    const unsigned method = byteAt(header, 1);
    if (method == kEndOfArchive) return directory;
    if (!isMemberMethod(method) && !isItem(method)) {
      directory.damage =
          "a header of unknown kind " + std::to_string(method) + " " + offsetText(offset);
      return directory;
    }
    const std::size_t headerSize = method == kOldStored ? kOldHeaderSize : kHeaderSize;
    const std::uint64_t stored = word32(header, kStoredSizeOffset);
    // The sum is taken in 64 bits, so a large stored size cannot wrap it. A member may end exactly
    // at the end of the file: 29 + 71 in a file of 100 bytes passes, and the next read, at 100,
    // then reports the absent end mark.
    if (held < headerSize || offset + headerSize + stored > length) {
      directory.damage = "the member " + offsetText(offset) + " runs past the end of the file";
      return directory;
    }
    // Only members need a name; an item without one is passed over.
    if (isMemberMethod(method) && nameIn(header).empty()) {
      directory.damage = "a member without a name " + offsetText(offset);
      return directory;
    }
    if (isMemberMethod(method)) {
      MediumEntry entry = entryNamed("", nameIn(header));
      // Method 1 keeps the bytes as they are, so the stored size is the original one.
      entry.size = method == kOldStored ? stored : word32(header, kOriginalSizeOffset);
      entry.stamp =
          dosStampOf(word16(header, kDateOffset), word16(header, kTimeOffset));
      directory.entries.push_back(std::move(entry));
    }
    offset += headerSize + stored;
  }
}

}  // namespace merv
