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
  return runProcess("/bin/sh", {"-c", "export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=; " + command},
                    "", dir.path());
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
    if (line.size() < 41 || line.starts_with(" Volume") || line.find(" File(s) ") != std::string::npos) {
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
     "mcopy -i DISK.IMG readme.txt ::GAMES/gone.txt && mcopy -i DISK.IMG ALERT.BAS ::GAMES/ASTRO.BAS && "
     "mcopy -i DISK.IMG 'Deep Name.bas' ::GAMES/Sub && mdel -i DISK.IMG ::GAMES/gone.txt",
     "FAT12", "DISK017"},
    {"a 360 KB diskette without a label", "mformat -C -f 360 -N 1 -i DISK.IMG :: && "
     "mcopy -i DISK.IMG ALERT.BAS ::",
     "FAT12", ""},
    {"a FAT16 volume", "mformat -C -T 65536 -h 4 -s 32 -v BIG16 -N 2 -i DISK.IMG :: && "
     "mmd -i DISK.IMG ::DOCS && mcopy -i DISK.IMG 'Letter to the club.txt' readme.txt ::DOCS",
     "FAT16", "BIG16"},
    {"a FAT32 volume", "mformat -C -F -T 140000 -h 4 -s 32 -v VOL32 -N 3 -i DISK.IMG :: && "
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
  const std::string offset = std::string(image.make).find("@@") != std::string::npos ? "@@32768" : "";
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
  EXPECT_EQ(root, (std::vector<std::string>{"ALERT.BAS|", "README.TXT|",
                                             "LETTER~1.TXT|Letter to the club.txt", "GAMES|",
                                             "EMPTY|"}));
}

}  // namespace
}  // namespace merv
