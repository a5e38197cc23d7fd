/*
 * Finds the first FAT volume in an image and turns its folders into a MediumDirectory.
 * readFatVolume collects the possible starts, checks each boot sector, derives a Geometry from it
 * and hands that to a FatReader. The reader keeps a stack of folders still to read, follows each
 * folder's cluster chain through the FAT and appends entries to the caller's medium as it goes.
 * Damage is thrown from deep inside and caught only in readFatVolume, so whatever was appended
 * before it stays in the result.
 */
#include "media/fat_volume.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "bytes/cp437.h"
#include "bytes/disk_image.h"
#include "failure/failure.h"
#include "media/dir_listing.h"
#include "media/dos_stamp.h"

namespace merv {

namespace {

constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kSectorSize = 512;  // of the MBR and its partition table
constexpr std::size_t kPartitionTable = 446;
constexpr std::size_t kPartitionEntrySize = 16;
constexpr std::size_t kPartitions = 4;
constexpr std::size_t kPartitionType = 4;
constexpr std::size_t kPartitionStart = 8;
constexpr std::array<unsigned, 12> kFatPartitionTypes{0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E,
                                                      0x11, 0x14, 0x16, 0x1B, 0x1C, 0x1E};
constexpr std::size_t kRootEntriesOffset = 17;
constexpr std::size_t kTotalSectors16Offset = 19;
constexpr std::size_t kFatSectors16Offset = 22;
constexpr std::size_t kTotalSectors32Offset = 32;
constexpr std::size_t kFatSectors32Offset = 36;
constexpr std::size_t kFat32FlagsOffset = 40;
constexpr std::size_t kRootClusterOffset = 44;
constexpr unsigned kMirroringOff = 0x80;
constexpr unsigned kActiveFatMask = 0x0F;
constexpr std::uint64_t kLargestCluster = 256 * 1024;
constexpr std::uint32_t kFat12Clusters = 4085;   // fewer clusters than this: FAT12
constexpr std::uint32_t kFat16Clusters = 65525;  // fewer than this: FAT16, else FAT32
constexpr std::uint32_t kFat32Mask = 0x0FFFFFFF;
// Cluster numbers 0 and 1 have FAT entries but no data, so data offsets subtract 2 and FAT sizes
// must allow for two extra entries.
constexpr std::uint32_t kFirstCluster = 2;
constexpr std::size_t kFatBlock = 4096;
constexpr std::size_t kLongestFolderPath = 260;

// Directory entries.
constexpr std::size_t kShortNameBytes = 11;  // "NAME    EXT"
constexpr std::size_t kAttributesOffset = 11;
constexpr std::size_t kClusterHighOffset = 20;
constexpr std::size_t kTimeOffset = 22;
constexpr std::size_t kDateOffset = 24;
constexpr std::size_t kClusterLowOffset = 26;
constexpr std::size_t kSizeOffset = 28;
constexpr unsigned kEndOfFolder = 0x00;
constexpr unsigned kDeleted = 0xE5;
constexpr unsigned kStoredE5 = 0x05;  // a name that begins with E5h keeps 05h there
constexpr unsigned kVolumeLabel = 0x08;
constexpr unsigned kFolderBit = 0x10;
constexpr unsigned kLongNamePart = 0x0F;
constexpr unsigned kAttributeMask = 0x3F;
constexpr unsigned kLastLongPart = 0x40;
constexpr unsigned kLongPartNumber = 0x1F;
constexpr std::size_t kLongChecksumOffset = 13;
constexpr std::size_t kMostLongParts = 20;  // 255 characters, 13 a part
constexpr std::array<std::size_t, 13> kLongCharOffsets{1,  3,  5,  7,  9,  14, 16,
                                                       18, 20, 22, 24, 28, 30};

using disk_image::byteAt;
using disk_image::littleEndian16;

std::uint32_t littleEndian32(std::string_view bytes, std::size_t offset) {
  return littleEndian16(bytes, offset) |
         static_cast<std::uint32_t>(littleEndian16(bytes, offset + 2)) << 16;
}

// What stops the reading: the phrase of the damage.
struct Damage {
  std::string phrase;
};

std::string folderWords(const std::string& path) {
  return path.empty() ? "the root folder" : "folder \\" + path;
}

// Where a FAT volume may start in the file: at 0, then at each FAT partition of an MBR.
std::vector<std::uint64_t> volumeStarts(std::string_view head) {
  std::vector<std::uint64_t> starts;
  // Offset 0 goes in first, so a head that passes as a boot sector and also carries partition
  // entries is tried as a whole volume before its partitions.
  if (looksLikeFatImage(head)) starts.push_back(0);
  // The size test must stand first: it guards the signature bytes and every table entry read
  // below.
  if (head.size() < kSectorSize || byteAt(head, disk_image::kSignatureOffset) != 0x55 ||
      byteAt(head, disk_image::kSignatureOffset + 1) != 0xAA) {
    return starts;
  }
  for (std::size_t i = 0; i < kPartitions; ++i) {
    const std::size_t entry = kPartitionTable + i * kPartitionEntrySize;
    const unsigned status = byteAt(head, entry);
    const unsigned type = byteAt(head, entry + kPartitionType);
    const std::uint32_t start = littleEndian32(head, entry + kPartitionStart);
    // A status other than 00h or 80h means the bytes are no partition entry, and a start of 0
    // would point back at this same sector.
    if ((status != 0x00 && status != 0x80) || start == 0) continue;
    for (unsigned fat : kFatPartitionTypes) {
      // Widened before multiplying, since a start of 2^23 sectors already passes 32 bits in bytes.
      // A partition at sector 63 gives offset 32256.
      if (type == fat) starts.push_back(static_cast<std::uint64_t>(start) * kSectorSize);
    }
  }
  return starts;
}

// The sizes the boot sector gives, checked against one another.
struct Geometry {
  std::string kind;
  std::uint32_t bytesPerSector = 0;
  std::uint64_t clusterBytes = 0;
  std::uint64_t fatStart = 0;  // of the FAT in use, from the volume's start
  std::uint64_t fatBytes = 0;
  std::uint64_t rootStart = 0;  // FAT12 and FAT16: the fixed root folder
  std::uint64_t rootBytes = 0;
  std::uint32_t rootCluster = 0;  // FAT32
  std::uint64_t dataStart = 0;
  std::uint32_t lastCluster = 0;
};

// Divides by the sector size and the sectors per cluster, so both must be non-zero on entry;
// readFatVolume calls it only for a sector that looksLikeFatImage accepted. Example: 512-byte
// sectors, 1 per cluster, 1 reserved, 2 FATs of 9 sectors, 224 root entries and 2880 sectors give
// 14 root sectors, data from sector 33, 2847 clusters, hence FAT12 with last cluster 2848.
std::optional<Geometry> geometryOf(std::string_view boot) {
  Geometry g;
  g.bytesPerSector = littleEndian16(boot, disk_image::kBytesPerSectorOffset);
  const std::uint64_t sectorsPerCluster = byteAt(boot, disk_image::kSectorsPerClusterOffset);
  const std::uint64_t reserved = littleEndian16(boot, disk_image::kReservedSectorsOffset);
  const std::uint64_t fats = byteAt(boot, disk_image::kFatCountOffset);
  const std::uint64_t rootEntries = littleEndian16(boot, kRootEntriesOffset);
  std::uint64_t totalSectors = littleEndian16(boot, kTotalSectors16Offset);
  if (totalSectors == 0) totalSectors = littleEndian32(boot, kTotalSectors32Offset);
  std::uint64_t fatSectors = littleEndian16(boot, kFatSectors16Offset);
  // A zero in the 16-bit FAT size announces the FAT32 layout, whose size is a 32-bit field. It is
  // held against the kind found from the cluster count further down.
  const bool fat32Layout = fatSectors == 0;
  if (fat32Layout) fatSectors = littleEndian32(boot, kFatSectors32Offset);
  g.clusterBytes = sectorsPerCluster * g.bytesPerSector;
  if (fatSectors == 0 || g.clusterBytes > kLargestCluster) return std::nullopt;
  // Rounded up to whole sectors, because the data area starts on a sector boundary.
  const std::uint64_t rootSectors =
      (rootEntries * kEntrySize + g.bytesPerSector - 1) / g.bytesPerSector;
  const std::uint64_t dataSector = reserved + fats * fatSectors + rootSectors;
  // Tested before the subtraction below, which is unsigned and would wrap to a huge cluster count.
  if (totalSectors <= dataSector) return std::nullopt;
  const std::uint64_t clusters = (totalSectors - dataSector) / sectorsPerCluster;
  if (clusters == 0 || clusters > kFat32Mask - kFirstCluster) return std::nullopt;
  g.kind = clusters < kFat12Clusters ? "FAT12" : clusters < kFat16Clusters ? "FAT16" : "FAT32";
  const bool fat32 = g.kind == "FAT32";
  // The cluster count decides the kind, and the layout must agree with it: FAT32 has no fixed root
  // folder, while FAT12 and FAT16 need one.
  if (fat32 != fat32Layout || (fat32 ? rootEntries != 0 : rootEntries == 0)) return std::nullopt;
  std::uint64_t activeFat = 0;
  // With mirroring off only one FAT copy is kept up to date, and the low four bits of the flags
  // say which; otherwise the first copy is read.
  if (fat32 && (byteAt(boot, kFat32FlagsOffset) & kMirroringOff) != 0) {
    activeFat = byteAt(boot, kFat32FlagsOffset) & kActiveFatMask;
    if (activeFat >= fats) return std::nullopt;
  }
  g.fatBytes = fatSectors * g.bytesPerSector;
  g.fatStart = (reserved + activeFat * fatSectors) * g.bytesPerSector;
  g.rootStart = (reserved + fats * fatSectors) * g.bytesPerSector;
  g.rootBytes = rootEntries * kEntrySize;
  g.dataStart = dataSector * g.bytesPerSector;
  // Numbering starts at 2, so the last valid number is the count plus 1.
  g.lastCluster = static_cast<std::uint32_t>(clusters + 1);
  const std::uint64_t bitsPerEntry = g.kind == "FAT12" ? 12 : g.kind == "FAT16" ? 16 : 32;
  // The FAT must have an entry for each cluster and for the two reserved numbers. In the diskette
  // example 4608 bytes hold 3072 entries of 12 bits, and 2849 are needed.
  if (g.fatBytes * 8 / bitsPerEntry < clusters + kFirstCluster) return std::nullopt;
  if (fat32) {
    g.rootCluster = littleEndian32(boot, kRootClusterOffset) & kFat32Mask;
    if (g.rootCluster < kFirstCluster || g.rootCluster > g.lastCluster) return std::nullopt;
  }
  return g;
}

// A VFAT long name as its parts come, last part first, before the 8.3 entry it belongs to.
class LongNameParts {
 public:
  void take(std::string_view entry) {
    const unsigned number = byteAt(entry, 0) & kLongPartNumber;
    const unsigned checksum = byteAt(entry, kLongChecksumOffset);
    // The part flagged as last comes first on the medium and carries the count, so it starts a new
    // name and drops an unfinished one. A first byte of 43h makes room for three parts.
    if ((byteAt(entry, 0) & kLastLongPart) != 0) {
      if (number == 0 || number > kMostLongParts) return clear();
      parts_.assign(number, {});
      checksum_ = checksum;
    } else if (parts_.empty() || number + 1 != next_ || checksum != checksum_) {
      return clear();
    }
    next_ = number;
    auto& part = parts_[number - 1];
    for (std::size_t i = 0; i < kLongCharOffsets.size(); ++i) {
      part[i] = static_cast<char16_t>(littleEndian16(entry, kLongCharOffsets[i]));
    }
  }

  // The long name of the 8.3 entry that follows the parts, when they are whole and belong to it.
  std::string nameFor(std::string_view entry) {
    std::string name;
    // The part taken last must be number 1, directly before the 8.3 entry, and the checksum must
    // match. Otherwise the parts are leftovers of another entry and the name stays empty.
    if (!parts_.empty() && next_ == 1 && checksum_ == checksumOf(entry)) name = assembled();
    // Cleared whether or not the name fitted, so that no part can reach a later entry.
    clear();
    return name;
  }

  void clear() {
    parts_.clear();
    next_ = 0;
  }

 private:
  // Rotates the 8-bit sum right by one and adds the next byte, over all 11 bytes as stored: the
  // padding blanks count, and a leading 05h must not be turned into E5h first. A sum of 01h
  // rotates to 80h.
  static unsigned checksumOf(std::string_view entry) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < kShortNameBytes; ++i) {
      sum = (((sum & 1) << 7) + (sum >> 1) + byteAt(entry, i)) & 0xFF;
    }
    return sum;
  }

  std::string assembled() const {
    std::string name;
    // Parts are stored by number, so walking forward gives reading order although they arrived
    // backwards. A zero unit ends the name; one that fills its last part exactly has none.
    for (const auto& part : parts_) {
      for (char16_t unit : part) {
        if (unit == 0) return name;
        std::optional<std::uint8_t> byte = unicodeToCp437(unit);
        name += byte ? static_cast<char>(*byte) : '?';
      }
    }
    return name;
  }

  std::vector<std::array<char16_t, 13>> parts_;
  unsigned next_ = 0;
  unsigned checksum_ = 0;
};

std::string trimmedField(std::string_view field) {
  std::size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(field.substr(0, end + 1));
}

// Only trailing blanks are cut from each field, and the dot is added only when there is an
// extension: "README  TXT" becomes "README.TXT".
std::string shortNameOf(std::string_view entry) {
  std::string base = trimmedField(entry.substr(0, 8));
  if (!base.empty() && static_cast<unsigned char>(base[0]) == kStoredE5) base[0] = '\xE5';
  const std::string extension = trimmedField(entry.substr(8, 3));
  return extension.empty() ? base : base + "." + extension;
}

DosStamp stampOf(std::string_view entry) {
  return dosStampOf(littleEndian16(entry, kDateOffset), littleEndian16(entry, kTimeOffset));
}

class FatReader {
 public:
  FatReader(InputFile& file, std::uint64_t start, Geometry geometry, MediumDirectory& medium)
      : file_(file), start_(start), g_(std::move(geometry)), medium_(medium) {}

  void readAll() {
    // On FAT12 and FAT16 rootCluster is still 0, which readFolder takes as the fixed root region.
    pending_.push_back({"", g_.rootCluster});
    while (!pending_.empty()) {
      Folder folder = std::move(pending_.back());
      pending_.pop_back();
      readFolder(folder);
    }
  }

 private:
  struct Folder {
    std::string path;
    std::uint32_t cluster = 0;  // 0: the fixed root folder of FAT12 and FAT16
  };

  std::string bytesAt(std::uint64_t offset, std::size_t size, const std::string& path) {
    std::string bytes(size, '\0');
    // A short read counts as damage, so callers may rely on getting the full size. A Failure from
    // the file itself passes through to readFatVolume.
    if (file_.readAt(start_ + offset, bytes.data(), size) < size) {
      throw Damage{"the image ends inside " + folderWords(path) + " (byte " +
                   std::to_string(start_ + offset) + ")"};
    }
    return bytes;
  }

  std::uint32_t fatEntry(std::uint32_t cluster, const std::string& path) {
    // A FAT12 entry takes one and a half bytes: clusters 2 and 3 start at bytes 3 and 4 and share
    // byte 4. The even one uses the low 12 bits of its byte pair, the odd one the high 12.
    const std::uint64_t offset = g_.kind == "FAT12"   ? cluster + cluster / 2
                                 : g_.kind == "FAT16" ? std::uint64_t{cluster} * 2
                                                      : std::uint64_t{cluster} * 4;
    const std::size_t width = g_.kind == "FAT32" ? 4 : 2;
    if (offset + width > g_.fatBytes) {
      throw Damage{"the chain of " + folderWords(path) + " leaves the FAT (cluster " +
                   std::to_string(cluster) + ")"};
    }
    std::string bytes;
    // Fetched byte by byte because a FAT12 entry can straddle two cached blocks: cluster 2730 lies
    // in bytes 4095 and 4096.
    for (std::size_t i = 0; i < width; ++i) bytes += fatByte(offset + i, path);
    if (g_.kind == "FAT12") {
      const unsigned pair = littleEndian16(bytes, 0);
      return cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
    }
    return g_.kind == "FAT16" ? littleEndian16(bytes, 0) : littleEndian32(bytes, 0) & kFat32Mask;
  }

  char fatByte(std::uint64_t offset, const std::string& path) {
    const std::uint64_t block = offset / kFatBlock * kFatBlock;
    // One block is cached, which serves the neighbouring entries of a chain without another read.
    // The start is updated only after the read succeeds, so the two fields stay in step.
    if (fatBlock_.empty() || fatBlockStart_ != block) {
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kFatBlock, g_.fatBytes - block));
      fatBlock_ = bytesAt(g_.fatStart + block, size, path);
      fatBlockStart_ = block;
    }
    return fatBlock_[offset - block];
  }

  std::uint32_t endMark() const {
    return g_.kind == "FAT12" ? 0xFF8 : g_.kind == "FAT16" ? 0xFFF8 : 0x0FFFFFF8;
  }

  // The next cluster of a folder's chain, or 0 at its end.
  std::uint32_t nextCluster(std::uint32_t cluster, const std::string& path) {
    const std::uint32_t next = fatEntry(cluster, path);
    // A range of values ends a chain, not a single one. Anything lower must pass checkCluster; the
    // FAT12 bad-cluster mark FF7h, for instance, lies above any FAT12 last cluster and is reported
    // as leaving the volume.
    if (next >= endMark()) return 0;
    checkCluster(next, path);
    return next;
  }

  // A cluster a folder is to be read from: inside the volume, and not read before.
  void checkCluster(std::uint32_t cluster, const std::string& path) {
    if (cluster < kFirstCluster || cluster > g_.lastCluster) {
      throw Damage{"the chain of " + folderWords(path) + " leaves the volume (cluster " +
                   std::to_string(cluster) + ")"};
    }
    // The set is shared by all folders of the volume, so it catches both a chain that loops and
    // one that runs into another folder. It also bounds the work: no cluster is read twice as
    // folder data.
    if (!folderClusters_.insert(cluster).second) {
      throw Damage{"the chain of " + folderWords(path) + " comes back to cluster " +
                   std::to_string(cluster) + ", read already"};
    }
  }

  void readFolder(const Folder& folder) {
    // Lives for the whole folder, not for one cluster, since a long name's parts may end one
    // cluster and their 8.3 entry begin the next.
    LongNameParts longName;
    std::vector<Folder> inside;
    // Reads one sector at a time, so an image cut short still yields the entries of the sectors
    // before the cut. Returns false at the end mark, and the rest of the chain is then not
    // followed.
    auto readRegion = [&](std::uint64_t offset, std::uint64_t size) {
      for (std::uint64_t at = 0; at + kEntrySize <= size; at += g_.bytesPerSector) {
        const std::size_t sector =
            static_cast<std::size_t>(std::min<std::uint64_t>(g_.bytesPerSector, size - at));
        const std::string bytes = bytesAt(offset + at, sector, folder.path);
        for (std::size_t e = 0; e + kEntrySize <= bytes.size(); e += kEntrySize) {
          if (!takeEntry(std::string_view(bytes).substr(e, kEntrySize), folder, longName, inside)) {
            return false;
          }
        }
      }
      return true;
    };
    if (folder.cluster == 0) {
      readRegion(g_.rootStart, g_.rootBytes);
    } else {
      checkCluster(folder.cluster, folder.path);
      for (std::uint32_t cluster = folder.cluster; cluster != 0;
           cluster = nextCluster(cluster, folder.path)) {
        // Cluster 2 sits at dataStart. In the diskette example dataStart is 16896, so cluster 5 is
        // at 16896 + 3 * 512 = 18432.
        if (!readRegion(g_.dataStart + (std::uint64_t{cluster} - kFirstCluster) * g_.clusterBytes,
                        g_.clusterBytes)) {
          break;
        }
      }
    }
    // Pushed in reverse so that the first subfolder is on top of the stack and is read, with
    // everything below it, before its next sibling.
    for (auto sub = inside.rbegin(); sub != inside.rend(); ++sub) {
      pending_.push_back(std::move(*sub));
    }
  }

  // One entry of a folder; false at the end mark of the folder.
  bool takeEntry(std::string_view entry, const Folder& folder, LongNameParts& longName,
                 std::vector<Folder>& inside) {
    const unsigned first = byteAt(entry, 0);
    const unsigned attributes = byteAt(entry, kAttributesOffset);
    if (first == kEndOfFolder) return false;
    if (first == kDeleted) {
      longName.clear();
      return true;
    }
    // Must come before the label test: the long-name attribute 0Fh includes the label bit 08h, and
    // every part would otherwise pass for a volume label.
    if ((attributes & kAttributeMask) == kLongNamePart) {
      longName.take(entry);
      return true;
    }
    if ((attributes & kVolumeLabel) != 0) {
      // Only the first label in the root counts; the flag, unlike a test for an empty label, also
      // holds when that label is blank.
      if (folder.path.empty() && !labelSeen_) {
        medium_.label = trimmedField(entry.substr(0, kShortNameBytes));
        labelSeen_ = true;
      }
      longName.clear();
      return true;
    }
    MediumEntry found;
    found.folder = folder.path;
    found.shortName = shortNameOf(entry);
    found.longName = longName.nameFor(entry);
    if (found.shortName == "." || found.shortName == "..") return true;
    found.isFolder = (attributes & kFolderBit) != 0;
    found.stamp = stampOf(entry);
    if (found.isFolder) {
      // Taken before `found` is moved into the medium, because the checks and the pending folder
      // below still need the path.
      std::string path = folderPathOf(found);
      if (path.size() > kLongestFolderPath) {
        throw Damage{folderWords(path.substr(0, kLongestFolderPath)) +
                     "... lies deeper than the 260 characters a path holds"};
      }
      std::uint32_t cluster = littleEndian16(entry, kClusterLowOffset);
      // The high half of the cluster number is used on FAT32 only; on the other kinds that field
      // must not leak into the number.
      if (g_.kind == "FAT32")
        cluster |= static_cast<std::uint32_t>(littleEndian16(entry, kClusterHighOffset)) << 16;
      // Recorded before the cluster test, so a folder without a cluster is still listed when the
      // reading ends there. Queued with cluster 0, it would be taken for the fixed root.
      medium_.entries.push_back(std::move(found));
      if (cluster == 0) {
        throw Damage{folderWords(path) + " has no cluster of its own"};
      }
      inside.push_back({std::move(path), cluster});
    } else {
      found.size = littleEndian32(entry, kSizeOffset);
      medium_.entries.push_back(std::move(found));
    }
    return true;
  }

  InputFile& file_;
  std::uint64_t start_;
  Geometry g_;
  MediumDirectory& medium_;
  std::vector<Folder> pending_;
  std::unordered_set<std::uint32_t> folderClusters_;
  std::string fatBlock_;
  std::uint64_t fatBlockStart_ = 0;
  bool labelSeen_ = false;
};

}  // namespace

bool looksLikeFatVolume(std::string_view head) { return !volumeStarts(head).empty(); }

std::optional<MediumDirectory> readFatVolume(InputFile& file) {
  std::string head(disk_image::kBootSectorSize, '\0');
  // Cut to what was read, so a file shorter than a boot sector is judged by its real length.
  head.resize(file.readAt(0, head.data(), head.size()));
  bool bootSectorSeen = false;
  for (std::uint64_t start : volumeStarts(head)) {
    std::string boot(disk_image::kBootSectorSize, '\0');
    try {
      boot.resize(file.readAt(start, boot.data(), boot.size()));
    } catch (const Failure&) {
      continue;  // a partition that cannot be read holds no volume merv can list
    }
    if (!looksLikeFatImage(boot)) continue;
    bootSectorSeen = true;
    std::optional<Geometry> geometry = geometryOf(boot);
    if (!geometry) continue;
    MediumDirectory medium;
    medium.kind = geometry->kind;
    try {
      // `medium` is filled in place, so both handlers keep the entries read so far and only add
      // the reason. Later starts are not tried once a geometry was accepted.
      FatReader(file, start, *geometry, medium).readAll();
    } catch (const Damage& damage) {
      medium.damage = damage.phrase;
    } catch (const Failure& failure) {
      medium.damage = failureReason(failure);
    }
    return medium;
  }
  // Tells two cases apart: no boot sector at any start means this is not a FAT medium, while one
  // with unusable sizes yields an empty directory with damage.
  if (!bootSectorSeen) return std::nullopt;
  MediumDirectory medium;
  medium.kind = "FAT";
  medium.damage = "the boot sector gives sizes that no FAT volume has";
  return medium;
}

}  // namespace merv
