// FAT volumes made by the real mtools, read by merv and listed as DIR /S would: the files and
// folders of the listing are those that mdir lists, whatever the FAT, the names or a
// partition table; damaged volumes are listed as far as they read, with the damage said.

#include "media/fat_volume.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bytes/cp437.h"
#include "media/dir_listing.h"
#include "media/medium_readers.h"
#include "platform/fakes/memory_file_system.h"
#include "platform/files/posix_file_system.h"
#include "support/process.h"

namespace merv {
namespace {

using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

ProcessResult shell(const std::string& command, const TemporaryDirectory& dir) {
  return runProcess("/bin/sh", {"-c", "export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=; " + command}, "",
                    dir.path());
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The paths `mdir -/ -b` prints ("::/GAMES/", "::/GAMES/ASTRO.BAS"), in capitals.
std::set<std::string> mdirPaths(const std::string& output) {
  std::set<std::string> paths;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (end > start) paths.insert(upper(output.substr(start, end - start)));
    start = end + 1;
  }
  return paths;
}

// The same paths taken from merv's listing: a folder from its heading, a file from its line
// (its long name where it has one, else its 8.3 name).
std::set<std::string> listingPaths(const std::string& listing) {
  std::set<std::string> paths;
  std::string folder;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find("\r\n", start);
    const std::string line = listing.substr(start, end - start);
    start = end + 2;
    const std::string heading = " Directory of A:\\";
    if (line.starts_with(heading)) {
      folder = "::/" + line.substr(heading.size());
      for (char& c : folder) c = c == '\\' ? '/' : c;
      if (!folder.ends_with('/')) folder += '/';
      if (folder != "::/") paths.insert(upper(cp437ToUtf8(folder)));
      continue;
    }
    if (line.size() < 41 || line.starts_with(" Volume") ||
        line.find(" File(s) ") != std::string::npos) {
      continue;
    }
    std::string name = line.size() > 42 ? line.substr(42) : "";
    if (name.empty()) {
      std::string base = line.substr(0, 8), extension = line.substr(9, 3);
      base.erase(base.find_last_not_of(' ') + 1);
      extension.erase(extension.find_last_not_of(' ') + 1);
      name = extension.empty() ? base : base + "." + extension;
    }
    paths.insert(upper(cp437ToUtf8(folder + name)));
  }
  return paths;
}

std::optional<MediumDirectory> readImage(const TemporaryDirectory& dir, const std::string& name) {
  PosixFileSystem files;
  std::unique_ptr<InputFile> image = files.openForReading((dir.path() / name).string());
  return readMedium(*image);
}

struct ImageCase {
  const char* what;
  const char* make;  // shell commands that make DISK.IMG in the folder
  const char* kind;
  const char* label;
};

// Files copied in are made first: a.txt, "Letter to the club.txt", readme.txt.
constexpr const char* kFiles =
    "printf 'alert' > ALERT.BAS; printf 'x' > 'Letter to the club.txt'; printf 'abc' > readme.txt; "
    "printf 'deep' > 'Deep Name.bas'; ";

const ImageCase kImages[] = {
    {"a 1.44 MB diskette with a label, long, lower-case and deleted names, subfolders",
     "mformat -C -f 1440 -v DISK017 -N 12345678 -i DISK.IMG :: && "
     "mcopy -i DISK.IMG ALERT.BAS readme.txt 'Letter to the club.txt' :: && "
     "mmd -i DISK.IMG ::GAMES ::GAMES/Sub ::EMPTY && "
     "mcopy -i DISK.IMG readme.txt ::GAMES/gone.txt && mcopy -i DISK.IMG ALERT.BAS "
     "::GAMES/ASTRO.BAS && "
     "mcopy -i DISK.IMG 'Deep Name.bas' ::GAMES/Sub && mdel -i DISK.IMG ::GAMES/gone.txt",
     "FAT12", "DISK017"},
    {"a 360 KB diskette without a label",
     "mformat -C -f 360 -N 1 -i DISK.IMG :: && "
     "mcopy -i DISK.IMG ALERT.BAS ::",
     "FAT12", ""},
    {"the smallest diskette, 160 KB",
     "mformat -C -f 160 -N 1 -i DISK.IMG :: && "
     "mcopy -i DISK.IMG readme.txt ::",
     "FAT12", ""},
    {"the largest diskette, 2.88 MB",
     "mformat -C -f 2880 -v BIG -N 1 -i DISK.IMG :: && "
     "mmd -i DISK.IMG ::A && mcopy -i DISK.IMG 'Letter to the club.txt' ::A",
     "FAT12", "BIG"},
    {"a FAT16 volume",
     "mformat -C -T 65536 -h 4 -s 32 -v BIG16 -N 2 -i DISK.IMG :: && "
     "mmd -i DISK.IMG ::DOCS && mcopy -i DISK.IMG 'Letter to the club.txt' readme.txt ::DOCS",
     "FAT16", "BIG16"},
    {"a FAT32 volume",
     "mformat -C -F -T 140000 -h 4 -s 32 -v VOL32 -N 3 -i DISK.IMG :: && "
     "mmd -i DISK.IMG ::A ::A/B ::A/B/C && mcopy -i DISK.IMG 'Deep Name.bas' ALERT.BAS ::A/B/C && "
     "mcopy -i DISK.IMG readme.txt ::",
     "FAT32", "VOL32"},
    {"the first FAT partition of a disk image",
     "dd if=/dev/zero of=DISK.IMG bs=512 count=4096 2>/dev/null && "
     "printf '\\000\\000\\000\\000\\006\\000\\000\\000\\100\\000\\000\\000\\300\\017\\000\\000' | "
     "dd of=DISK.IMG bs=1 seek=446 conv=notrunc 2>/dev/null && "
     "printf '\\125\\252' | dd of=DISK.IMG bs=1 seek=510 conv=notrunc 2>/dev/null && "
     "mformat -T 4032 -h 2 -s 63 -v PART1 -N 4 -i DISK.IMG@@32768 :: && "
     "mcopy -i DISK.IMG@@32768 ALERT.BAS readme.txt ::",
     "FAT12", "PART1"},
};

class FatImages : public ::testing::TestWithParam<ImageCase> {};

TEST_P(FatImages, ListTheFilesAndFoldersMdirLists) {
  const ImageCase& image = GetParam();
  TemporaryDirectory dir;
  ProcessResult made = shell(std::string(kFiles) + image.make, dir);
  ASSERT_EQ(made.exitStatus, 0) << made.err << " (the tests need mtools: scripts/ensure-tools)";
  std::optional<MediumDirectory> medium = readImage(dir, "DISK.IMG");
  ASSERT_TRUE(medium);
  EXPECT_EQ(medium->damage, "");
  EXPECT_EQ(medium->kind, image.kind);
  EXPECT_EQ(medium->label, image.label);
  const std::string offset =
      std::string(image.make).find("@@") != std::string::npos ? "@@32768" : "";
  ProcessResult listed = shell("mdir -/ -b -i DISK.IMG" + offset + " ::", dir);
  ASSERT_EQ(listed.exitStatus, 0) << listed.err;
  EXPECT_EQ(listingPaths(dirListing(*medium, "DISK.IMG")), mdirPaths(listed.out));
}

INSTANTIATE_TEST_SUITE_P(Mtools, FatImages, ::testing::ValuesIn(kImages));

TEST(FatImages, KeepTheMediumsOrderShortNamesAndLongNames) {
  TemporaryDirectory dir;
  ProcessResult made = shell(std::string(kFiles) + kImages[0].make, dir);
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  std::optional<MediumDirectory> medium = readImage(dir, "DISK.IMG");
  ASSERT_TRUE(medium);
  std::vector<std::string> root;
  for (const MediumEntry& entry : medium->entries) {
    if (entry.folder.empty()) root.push_back(entry.shortName + "|" + entry.longName);
  }
  EXPECT_EQ(root,
            (std::vector<std::string>{"ALERT.BAS|", "README.TXT|",
                                      "LETTER~1.TXT|Letter to the club.txt", "GAMES|", "EMPTY|"}));
}

// A diskette made by mformat, with GAMES (cluster 2) holding SUB (cluster 3) holding A.BAS, and
// X.BAS in the root; its bytes patched by each damage row.
class DamagedImage : public ::testing::Test {
 protected:
  static constexpr std::size_t kFat = 512;        // the first FAT, after the boot sector
  static constexpr std::size_t kRoot = 19 * 512;  // the root folder
  static constexpr std::size_t kData = 33 * 512;  // cluster 2
  void SetUp() override {
    ProcessResult made = shell(
        "printf 'a' > A.BAS && mformat -C -f 1440 -v DAMAGED -N 5 -i DISK.IMG :: && "
        "mmd -i DISK.IMG ::GAMES ::GAMES/SUB && mcopy -i DISK.IMG A.BAS ::GAMES/SUB && "
        "mcopy -i DISK.IMG A.BAS ::X.BAS",
        dir_);
    ASSERT_EQ(made.exitStatus, 0) << made.err << " (the tests need mtools: scripts/ensure-tools)";
    bytes_ = dir_.read("DISK.IMG");
    ASSERT_EQ(bytes_.size(), 1474560u);
  }
  // The FAT12 entry of a cluster set to `value`.
  void setFatEntry(unsigned cluster, unsigned value) {
    const std::size_t at = kFat + cluster + cluster / 2;
    unsigned pair =
        static_cast<unsigned char>(bytes_[at]) | static_cast<unsigned char>(bytes_[at + 1]) << 8;
    pair = cluster % 2 == 0 ? (pair & 0xF000) | value : (pair & 0x000F) | value << 4;
    bytes_[at] = static_cast<char>(pair & 0xFF);
    bytes_[at + 1] = static_cast<char>(pair >> 8);
  }
  // The offset of the entry whose 11-byte name is `name` in the folder at `folder`.
  std::size_t entryAt(std::size_t folder, std::string_view name) {
    const std::size_t at = bytes_.find(name, folder);
    EXPECT_NE(at, std::string::npos) << name;
    return at;
  }
  void setCluster(std::size_t entry, unsigned cluster) {
    bytes_[entry + 26] = static_cast<char>(cluster & 0xFF);
    bytes_[entry + 27] = static_cast<char>(cluster >> 8);
  }
  // GAMES's cluster without an end mark, so that its chain is followed.
  void fillGames() {
    for (std::size_t entry = kData + 96; entry < kData + 512; entry += 32) bytes_[entry] = '\xE5';
  }
  MediumDirectory read() {
    MemoryFileSystem files;
    files.setFile("DISK.IMG", bytes_);
    std::unique_ptr<InputFile> image = files.openForReading("DISK.IMG");
    std::optional<MediumDirectory> medium = readMedium(*image);
    EXPECT_TRUE(medium);
    return medium.value_or(MediumDirectory{});
  }
  std::vector<std::string> names(const MediumDirectory& medium) {
    std::vector<std::string> found;
    for (const MediumEntry& entry : medium.entries) {
      found.push_back(entry.folder.empty() ? entry.shortName
                                           : entry.folder + "\\" + entry.shortName);
    }
    return found;
  }
  TemporaryDirectory dir_;
  std::string bytes_;
};

TEST_F(DamagedImage, WholeAsMade) {
  MediumDirectory medium = read();
  EXPECT_EQ(medium.damage, "");
  EXPECT_EQ(names(medium),
            (std::vector<std::string>{"GAMES", "X.BAS", "GAMES\\SUB", "GAMES\\SUB\\A.BAS"}));
}

TEST_F(DamagedImage, AFolderWhoseChainLoopsIsReadOnce) {
  fillGames();
  setFatEntry(2, 2);
  MediumDirectory medium = read();
  EXPECT_EQ(medium.damage, "the chain of folder \\GAMES comes back to cluster 2, read already");
  EXPECT_EQ(names(medium), (std::vector<std::string>{"GAMES", "X.BAS", "GAMES\\SUB"}));
}

TEST_F(DamagedImage, AChainThatLeavesTheVolume) {
  fillGames();
  setFatEntry(2, 0xFF0);
  EXPECT_EQ(read().damage, "the chain of folder \\GAMES leaves the volume (cluster 4080)");
  setCluster(entryAt(kRoot, "GAMES      "), 4000);
  EXPECT_EQ(read().damage, "the chain of folder \\GAMES leaves the volume (cluster 4000)");
}

TEST_F(DamagedImage, AFolderThatHoldsItselfOrHasNoCluster) {
  setCluster(entryAt(kData + 32, "SUB        "), 2);  // GAMES\SUB is GAMES again
  EXPECT_EQ(read().damage,
            "the chain of folder \\GAMES\\SUB comes back to cluster 2, read already");
  setCluster(entryAt(kData + 32, "SUB        "), 0);
  EXPECT_EQ(read().damage, "folder \\GAMES\\SUB has no cluster of its own");
}

TEST_F(DamagedImage, AnImageThatEndsTooSoon) {
  bytes_.resize(kData + 100);
  MediumDirectory medium = read();
  EXPECT_EQ(medium.damage, "the image ends inside folder \\GAMES (byte 16896)");
  EXPECT_EQ(names(medium), (std::vector<std::string>{"GAMES", "X.BAS"}));
}

TEST_F(DamagedImage, ABootSectorWithSizesNoVolumeHas) {
  struct Patch {
    std::size_t offset;
    char value;
  };
  for (Patch patch : {Patch{17, '\xFF'}, Patch{22, 0}, Patch{19, 0}, Patch{17, 0}}) {
    std::string whole = bytes_;
    bytes_[patch.offset] = patch.value;
    if (patch.offset == 19) bytes_[20] = 0;            // no sectors at all
    if (patch.offset == 17) bytes_[18] = patch.value;  // a root folder of 2 MB, or none
    MediumDirectory medium = read();
    EXPECT_EQ(medium.damage, "the boot sector gives sizes that no FAT volume has") << patch.offset;
    EXPECT_TRUE(medium.entries.empty());
    bytes_ = whole;
  }
}

// A root folder cluster of a huge count of deleted and long-name parts costs a pass, and
// names with control bytes stay names.
TEST_F(DamagedImage, ControlBytesAndOrphanLongNamePartsInNames) {
  const std::size_t x = entryAt(kRoot, "X       BAS");
  bytes_[x + 1] = '\r';
  bytes_[x + 2] = '\x1A';
  std::string orphan(32, '\0');
  orphan[0] = 0x41;  // the last part of a long name whose 8.3 entry never comes
  orphan[11] = 0x0F;
  bytes_.replace(kRoot + 32 * 10, 32, orphan);
  MediumDirectory medium = read();
  EXPECT_EQ(medium.damage, "");
  ASSERT_EQ(medium.entries.size(), 4u);
  EXPECT_EQ(medium.entries[1].shortName, "X\r\x1A.BAS");
  EXPECT_EQ(medium.entries[1].longName, "");
  const std::string listing = dirListing(medium, "DISK.IMG");
  EXPECT_NE(listing.find("\r\nX??      BAS"), std::string::npos) << listing;
}

TEST(FatVolume, TextAndOtherBytesAreNoVolume) {
  MemoryFileSystem files;
  files.setFile("A.DIR", "ALERT    BAS      1122 11-25-98  11:17a\r\n");
  std::string mbr(512, '\0');
  mbr[510] = 0x55;
  mbr[511] = static_cast<char>(0xAA);
  mbr[446 + 4] = 0x06;  // a FAT16 partition at sector 1 that holds no boot sector
  mbr[446 + 8] = 1;
  files.setFile("EMPTY.IMG", mbr + std::string(4096, '\0'));
  for (const char* name : {"A.DIR", "EMPTY.IMG"}) {
    std::unique_ptr<InputFile> file = files.openForReading(name);
    EXPECT_FALSE(readMedium(*file)) << name;
  }
}

}  // namespace
}  // namespace merv
