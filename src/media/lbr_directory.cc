/*
 * Recognises a library by its first 32 bytes and turns its directory into a MediumDirectory. The
 * first entry gives the directory's size; the loop then filters each later entry, checks its
 * extent against the file length, and builds its name, size and stamp. Damage stops the reading
 * and is reported in the result, not thrown, with the entries gathered so far.
 */
#include "media/lbr_directory.h"

#include <chrono>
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

constexpr std::size_t kEntrySize = 32;
// The 64-bit type makes every product of a sector count and this size a 64-bit one.
constexpr std::uint64_t kSectorSize = 128;
constexpr unsigned kInUse = 0x00;
constexpr std::size_t kNameOffset = 1;
constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kTypeOffset = 9;
constexpr std::size_t kTypeBytes = 3;
constexpr std::size_t kIndexOffset = 12;
constexpr std::size_t kLengthOffset = 14;
constexpr std::size_t kCreationDateOffset = 18;
constexpr std::size_t kChangeDateOffset = 20;
constexpr std::size_t kCreationTimeOffset = 22;
constexpr std::size_t kChangeTimeOffset = 24;
constexpr std::size_t kPadCountOffset = 26;

// Cuts only trailing blanks; a field of nothing but blanks gives an empty view.
std::string_view trimmed(std::string_view field) {
  std::size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : field.substr(0, end + 1);
}

std::string nameOf(std::string_view entry) {
  std::string name(trimmed(entry.substr(kNameOffset, kNameBytes)));
  std::string_view type = trimmed(entry.substr(kTypeOffset, kTypeBytes));
  // The point is added only for a non-blank type: "READ    " and "ME " give "READ.ME", while a
  // blank type gives "READ".
  if (!type.empty()) name.append(".").append(type);
  return name;
}

// CP/M counts days from 31 December 1977, so day 1 is 1 January 1978; 0 is no date.
DosStamp stampOf(std::uint16_t day, std::uint16_t time) {
  if (day == 0) return {};
  using namespace std::chrono;
  const year_month_day date{sys_days{year{1977} / December / 31} + days{day}};
  // The date argument 1 is a placeholder: year, month and day are overwritten below, so only the
  // time of day is kept from this call.
  DosStamp stamp = dosStampOf(1, time);
  stamp.year = static_cast<int>(date.year());
  stamp.month = static_cast<int>(static_cast<unsigned>(date.month()));
  stamp.day = static_cast<int>(static_cast<unsigned>(date.day()));
  return stamp;
}

// The change date where the library keeps one, else the creation date.
DosStamp entryStamp(std::string_view entry) {
  if (word16(entry, kChangeDateOffset) != 0) {
    return stampOf(word16(entry, kChangeDateOffset), word16(entry, kChangeTimeOffset));
  }
  return stampOf(word16(entry, kCreationDateOffset), word16(entry, kCreationTimeOffset));
}

std::uint64_t memberSize(std::string_view entry) {
  const std::uint64_t sectors = word16(entry, kLengthOffset);
  const std::uint64_t unused = byteAt(entry, kPadCountOffset);
  const std::uint64_t bytes = sectors * kSectorSize;
  // With 3 sectors and 28 unused bytes the size is 384 - 28 = 356. A count of 128 or more is
  // ignored, and one larger than the member's bytes too, so that an empty member cannot wrap below
  // zero.
  return unused < kSectorSize && unused <= bytes ? bytes - unused : bytes;
}

}  // namespace

bool looksLikeLbrLibrary(std::string_view head) {
  // The size test comes first because the reads below index the entry without a bounds check.
  if (head.size() < kEntrySize || byteAt(head, 0) != kInUse) return false;
  if (head.substr(kNameOffset, kNameBytes + kTypeBytes) != std::string_view("           ")) {
    return false;
  }
  return word16(head, kIndexOffset) == 0 && word16(head, kLengthOffset) != 0;
}

MediumDirectory readLbrDirectory(InputFile& file) {
  MediumDirectory directory;
  directory.kind = "LBR";
  const std::uint64_t length = file.length();
  std::string first(kEntrySize, '\0');
  file.readAt(0, first.data(), first.size());
  const std::uint64_t directoryBytes = word16(first, kLengthOffset) * kSectorSize;
  // Tested before the buffer is allocated, so a wrong sector count cannot ask for more memory than
  // the file's own length.
  if (directoryBytes > length) {
    directory.damage =
        "the directory of " + std::to_string(directoryBytes) + " bytes is longer than the file";
    return directory;
  }
  std::string entries(directoryBytes, '\0');
  file.readAt(0, entries.data(), entries.size());
  // Starts at the second entry, the first being the directory's own: 4 sectors make 512 bytes,
  // hence 15 further entries.
  for (std::size_t at = kEntrySize; at + kEntrySize <= entries.size(); at += kEntrySize) {
    std::string_view entry = std::string_view(entries).substr(at, kEntrySize);
    if (byteAt(entry, 0) != kInUse) continue;  // deleted or never used
    if (nameOf(entry).empty()) continue;       // another entry for the directory itself
    // Index 4 with 3 sectors ends at 7 * 128 = 896; a file of exactly 896 bytes still passes.
    const std::uint64_t end =
        (word16(entry, kIndexOffset) + std::uint64_t{word16(entry, kLengthOffset)}) * kSectorSize;
    if (end > length) {
      directory.damage = "the member " + nameOf(entry) + " runs past the end of the file";
      return directory;
    }
    MediumEntry member = entryNamed("", nameOf(entry));
    member.size = memberSize(entry);
    member.stamp = entryStamp(entry);
    directory.entries.push_back(std::move(member));
  }
  return directory;
}

}  // namespace merv
