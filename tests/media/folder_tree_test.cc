// Folders read as media: the tree as DIR /S shows it, names in byte order, 8.3 names in
// capitals, any other as a long name on a line of its own that is not looked up; links never
// followed; a tree too deep or a folder met again ends the reading with the damage said.

#include "media/folder_tree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "media/dir_listing.h"
#include "platform/fakes/memory_file_system.h"
#include "platform/files/posix_file_system.h"
#include "support/process.h"

namespace merv {
namespace {

using testing::TemporaryDirectory;
namespace fs = std::filesystem;

// The listing with its dates and times blanked, which the clock of the test gives.
std::string withoutStamps(const std::string& listing) {
  std::string lines;
  std::size_t start = 0;
  while (start < listing.size()) {
    const std::size_t end = listing.find("\r\n", start);
    std::string line = listing.substr(start, end - start);
    if (line.size() >= 41 && line[27] == '-') line.replace(25, 16, "MM-DD-YY  HH:MMx");
    lines += line + "\n";
    start = end + 2;
  }
  return lines;
}

TEST(FolderTree, ARealFolderAsDirWouldListIt) {
  TemporaryDirectory dir;
  const fs::path top = dir.path() / "floppy";
  fs::create_directories(top / "games" / "old");
  fs::create_directories(top / "Empty Folder");
  auto write = [](const fs::path& path, std::size_t size) {
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  };
  write(top / "ALERT.BAS", 1122);
  write(top / "readme.txt", 412);
  write(top / "Letter to the club.txt", 980);
  write(top / "index.html", 10);
  write(top / "games" / "astro.bas", 1277);
  write(top / "games" / "old" / "PONG.EXE", 5);
  fs::create_symlink("ALERT.BAS", top / "LINK.BAS");
  fs::create_symlink("..", top / "games" / "up");  // a cycle, were links followed
  fs::create_symlink("/nonexistent/target", top / "dangling");

  PosixFileSystem files;
  MediumDirectory medium = readFolderTree(files, top.string());
  EXPECT_EQ(medium.kind, "folder");
  EXPECT_EQ(medium.damage, "");
  EXPECT_EQ(withoutStamps(dirListing(medium, "floppy")),
            " Volume in drive A has no label\n"
            "\n Directory of A:\\\n\n"
            "ALERT    BAS       1122  MM-DD-YY  HH:MMx\n"
            "LINK     BAS          9  MM-DD-YY  HH:MMx\n"
            "                    980  MM-DD-YY  HH:MMx Letter to the club.txt\n"
            "DANGLING             19  MM-DD-YY  HH:MMx\n"
            "                     10  MM-DD-YY  HH:MMx index.html\n"
            "README   TXT        412  MM-DD-YY  HH:MMx\n"
            "         6 File(s)           2552 bytes\n"
            "\n Directory of A:\\Empty Folder\n\n"
            "         0 File(s)              0 bytes\n"
            "\n Directory of A:\\GAMES\n\n"
            "ASTRO    BAS       1277  MM-DD-YY  HH:MMx\n"
            "UP                    2  MM-DD-YY  HH:MMx\n"
            "         2 File(s)           1279 bytes\n"
            "\n Directory of A:\\GAMES\\OLD\n\n"
            "PONG     EXE          5  MM-DD-YY  HH:MMx\n"
            "         1 File(s)              5 bytes\n");
  const MediumCounts counts = countMedium(medium);
  EXPECT_EQ(counts.folders, 3u);
  EXPECT_EQ(counts.files, 9u);
  EXPECT_EQ(counts.longNames, 2u);
}

TEST(FolderTree, NamesInByteOrderWithTheirTimesAndCodePage437) {
  MemoryFileSystem files;
  files.makeDirectory("TOP");
  for (const char* name : {"TOP/b.txt", "TOP/A.TXT", "TOP/_X", "TOP/\xC3\xA9t\xC3\xA9.txt",
                           "TOP/\xE6\x97\xA5.txt", "TOP/bad\xFF.txt"}) {
    files.setFile(name, "x");
  }
  files.setModified("TOP/A.TXT", LocalTime{1998, 11, 25, 23, 59, 58});
  MediumDirectory medium = readFolderTree(files, "TOP");
  std::vector<std::string> names;
  for (const MediumEntry& entry : medium.entries)
    names.push_back(entry.shortName + "|" + entry.longName);
  // A character code page 437 lacks, or a byte that is not UTF-8, is '?', which no 8.3 name
  // holds.
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT|", "_X|", "B.TXT|", "|bad?.txt",
                                             "\x82T\x82.TXT|", "|?.txt"}));
  EXPECT_NE(dirListing(medium, "TOP").find("A        TXT          1  11-25-98  11:59p\r\n"),
            std::string::npos);
}

TEST(FolderTree, ATreeTooDeepEndsWhereItIsSaid) {
  MemoryFileSystem files;
  std::string path = "TOP";
  files.makeDirectory(path);
  for (int depth = 1; depth <= 70; ++depth) {
    path += "/D";
    files.makeDirectory(path);
  }
  MediumDirectory medium = readFolderTree(files, "TOP");
  EXPECT_EQ(medium.damage.substr(0, 10), "folder \\D\\");
  EXPECT_TRUE(medium.damage.ends_with(" lies deeper than 64 folders")) << medium.damage;
  EXPECT_EQ(medium.entries.size(), 64u);
}

TEST(FolderTree, AFolderThatCannotBeListedIsDamage) {
  if (geteuid() == 0) GTEST_SKIP() << "root lists any folder";
  TemporaryDirectory dir;
  fs::create_directories(dir.path() / "top" / "locked");
  fs::permissions(dir.path() / "top" / "locked", fs::perms::none);
  PosixFileSystem files;
  MediumDirectory medium = readFolderTree(files, (dir.path() / "top").string());
  fs::permissions(dir.path() / "top" / "locked", fs::perms::owner_all);
  EXPECT_EQ(medium.damage, "folder \\LOCKED cannot be opened: Permission denied");
}

}  // namespace
}  // namespace merv
