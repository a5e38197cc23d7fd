// Archives and CD-ROM images made by the real tools, read as merv reads a compare file (the
// table of media, libarchive loaded at run time), against what each tool itself lists: the
// same files, the same folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "media/dir_listing.h"
#include "media/medium_readers.h"
#include "platform/archives/libarchive_lister.h"
#include "platform/files/posix_file_system.h"
#include "support/archive_bytes.h"
#include "support/process.h"

namespace merv {
namespace {

using testing::ProcessResult;
using testing::runProcess;
using testing::TemporaryDirectory;

ProcessResult shell(const std::string& command, const TemporaryDirectory& dir) {
  return runProcess("/bin/sh", {"-c", command}, "", dir.path(), std::chrono::seconds(60));
}

std::string missingTools() {
  return testing::missingCommands(
      {"zip", "unzip", "arc", "bsdtar", "xorriso", "isoinfo", "7z", "lhasa"});
}

std::optional<MediumDirectory> readFile(const std::filesystem::path& path) {
  PosixFileSystem files;
  ArchiveLibrary library;
  auto file = files.openForReading(path.string());
  return readMedium(*file, MediumLibraries{&library});
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Each entry's path, '/' between folders, by its long names where it has them or else by its
// short ones; with `longForm` false, by its short names (its folder's too); in capitals,
// since a name that fits 8.3 is shown so.
std::set<std::string> mervPaths(const MediumDirectory& medium, bool longForm = true) {
  std::map<std::string, std::string> shortFolders{{"", ""}};  // by the folder's shown path
  std::set<std::string> paths;
  for (const MediumEntry& entry : medium.entries) {
    std::string name = longForm && !entry.longName.empty() ? entry.longName : entry.shortName;
    std::string folder = longForm ? entry.folder : shortFolders[entry.folder];
    std::string path = folder.empty() ? name : folder + "/" + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (entry.isFolder) shortFolders[folderPathOf(entry)] = path;
    paths.insert(upper(path));
  }
  return paths;
}

// The lines a tool lists, a trailing '/', a leading "/" or "./", ";1" and a final point cut.
std::set<std::string> toolPaths(const std::string& listing) {
  std::set<std::string> paths;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(";1")) line.resize(line.size() - 2);
    while (!line.empty() && (line.back() == '/' || line.back() == '.')) line.pop_back();
    if (line.starts_with("./")) line.erase(0, 2);
    if (line.starts_with("/")) line.erase(0, 1);
    if (!line.empty()) paths.insert(upper(line));
  }
  return paths;
}

// The names below the header lines of `arc l` and `lha l`, up to their total line.
std::set<std::string> tableNames(const std::string& listing, std::size_t column) {
  std::set<std::string> names;
  std::istringstream lines(listing);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("====") != std::string::npos || line.find("----") != std::string::npos) {
      if (inTable) break;
      inTable = true;
      continue;
    }
    if (inTable && line.size() > column) {
      std::string name = line.substr(column);
      names.insert(upper(column == 0 ? name.substr(0, name.find(' ')) : name));
    }
  }
  return names;
}

class RealArchives : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = missingTools();
    ASSERT_TRUE(missing.empty()) << "these tests need" << missing
                                 << " (scripts/ensure-tools installs them)";
    // A tree with lower-case, long and 8.3 names, a subfolder and an empty one.
    ASSERT_EQ(shell("mkdir -p tree/docs 'tree/Long Folder Name/deeper' tree/empty && "
                    "echo hello > tree/readme.txt && echo x > tree/GAME.EXE && "
                    "echo y > 'tree/docs/A Long Document.text' && echo z > tree/docs/guide.doc && "
                    "echo w > 'tree/Long Folder Name/deeper/inner.c' && "
                    "touch -d '1994-03-05 14:15:16' tree/GAME.EXE",
                    dir_)
                  .exitStatus,
              0);
  }

  void expectSame(const std::string& archive, const std::string& make, const std::string& list,
                  const std::string& kind) {
    ASSERT_EQ(shell(make, dir_).exitStatus, 0) << make;
    ProcessResult listed = shell(list, dir_);
    ASSERT_EQ(listed.exitStatus, 0) << list;
    std::optional<MediumDirectory> medium = readFile(dir_.path() / archive);
    ASSERT_TRUE(medium) << archive << " is not read as a medium";
    EXPECT_EQ(medium->kind, kind);
    EXPECT_EQ(medium->damage, "") << archive;
    EXPECT_EQ(mervPaths(*medium), toolPaths(listed.out)) << archive;
  }

  TemporaryDirectory dir_;
};

TEST_F(RealArchives, ArchivesListTheFilesAndFoldersTheirToolsList) {
  struct Row {
    const char* archive;
    const char* make;
    const char* list;
    const char* kind;
  } rows[] = {
      {"T.ZIP", "cd tree && zip -qr ../T.ZIP .", "unzip -Z1 T.ZIP", "ZIP"},
      {"T.7Z", "cd tree && 7z a -bd -bso0 ../T.7Z .", "bsdtar -tf T.7Z", "7z"},
      {"T.TAR", "bsdtar -cf T.TAR -C tree .", "bsdtar -tf T.TAR", "tar"},
      {"T.TGZ", "bsdtar -czf T.TGZ -C tree .", "bsdtar -tf T.TGZ", "tar"},
      {"T.TXZ", "bsdtar -cJf T.TXZ -C tree .", "bsdtar -tf T.TXZ", "tar"},
      {"T.CPI", "bsdtar --format cpio -cf T.CPI -C tree .", "bsdtar -tf T.CPI", "cpio"},
      {"T.NEW", "bsdtar --format newc -cf T.NEW -C tree .", "bsdtar -tf T.NEW", "cpio"},
  };
  for (const Row& row : rows) expectSame(row.archive, row.make, row.list, row.kind);
}

TEST_F(RealArchives, AnArcArchiveListsWhatArcLists) {
  ASSERT_EQ(shell("cd tree && arc a ../T.ARC readme.txt GAME.EXE > /dev/null && "
                  "head -c 9000 /dev/urandom > noise.bin && arc a ../T.ARC noise.bin > /dev/null",
                  dir_)
                .exitStatus,
            0);
  ProcessResult listed = shell("arc l T.ARC", dir_);
  std::optional<MediumDirectory> medium = readFile(dir_.path() / "T.ARC");
  ASSERT_TRUE(medium);
  EXPECT_EQ(medium->kind, "ARC");
  EXPECT_EQ(medium->damage, "");
  EXPECT_EQ(mervPaths(*medium), tableNames(listed.out, 0));
  for (const MediumEntry& entry : medium->entries) {
    if (entry.shortName == "GAME.EXE") {
      EXPECT_EQ(entry.size, 2u);
      EXPECT_EQ(entry.stamp.year, 1994);
      EXPECT_EQ(entry.stamp.minute, 15);
    }
  }
}

TEST_F(RealArchives, AStoredLzhArchiveListsWhatLhaLists) {
  dir_.write("T.LZH", testing::lzhArchive({{"README.TXT", "hello\r\n"},
                                           {"DOCS\\GUIDE.DOC", "x"},
                                           {"LONGER NAME.TEXT", "y"}}));
  ProcessResult listed = shell("lhasa l T.LZH", dir_);
  ASSERT_EQ(listed.exitStatus, 0);
  std::optional<MediumDirectory> medium = readFile(dir_.path() / "T.LZH");
  ASSERT_TRUE(medium);
  EXPECT_EQ(medium->kind, "LHA");
  EXPECT_EQ(mervPaths(*medium), tableNames(listed.out, 51));
}

// No free tool makes a cabinet or a RAR archive; each written from its layout is listed as
// bsdtar lists it.
TEST_F(RealArchives, ACabinetAndARarArchiveListWhatBsdtarLists) {
  const std::vector<testing::ArchivedFile> files{
      {"SETUP.EXE", "MZ"}, {"DOCS\\README.TXT", "hello"}, {"Long name here.txt", "x"}};
  dir_.write("T.CAB", testing::cabArchive(files));
  dir_.write("T.RAR", testing::rarArchive(files));
  for (const char* archive : {"T.CAB", "T.RAR"}) {
    SCOPED_TRACE(archive);
    ProcessResult listed = shell(std::string("bsdtar -tf ") + archive, dir_);
    ASSERT_EQ(listed.exitStatus, 0);
    std::optional<MediumDirectory> medium = readFile(dir_.path() / archive);
    ASSERT_TRUE(medium);
    EXPECT_EQ(medium->kind, std::string(archive).substr(2));
    EXPECT_EQ(medium->damage, "");
    EXPECT_EQ(mervPaths(*medium), toolPaths(listed.out));
  }
}

// An image with Rock Ridge and Joliet names: its level-1 names are what isoinfo lists of the
// primary directory, its long names what it lists of the Rock Ridge and the Joliet names.
TEST_F(RealArchives, AnIsoImagePairsItsLevelOneNamesWithTheirLongForms) {
  // xorriso writes Rock Ridge names unless told not to.
  for (const std::string options : {"-R -J", "-J --norock", "-R", "--norock"}) {
    SCOPED_TRACE("xorriso -as mkisofs " + options);
    ASSERT_EQ(shell("rm -f T.ISO && xorriso -as mkisofs -quiet " + options +
                        " -V SHAREWARE -o T.ISO tree",
                    dir_)
                  .exitStatus,
              0);
    std::optional<MediumDirectory> medium = readFile(dir_.path() / "T.ISO");
    ASSERT_TRUE(medium);
    EXPECT_EQ(medium->kind, "ISO 9660");
    EXPECT_EQ(medium->label, "SHAREWARE");
    EXPECT_EQ(medium->damage, "");
    EXPECT_EQ(mervPaths(*medium, false), toolPaths(shell("isoinfo -f -i T.ISO", dir_).out));
    // Rock Ridge names where the image has them, else Joliet's, else the level-1 names.
    const std::string extended = options.find("-R") != std::string::npos   ? "-R"
                                 : options.find("-J") != std::string::npos ? "-J"
                                                                           : "";
    EXPECT_EQ(mervPaths(*medium),
              toolPaths(shell("isoinfo " + extended + " -f -i T.ISO", dir_).out));
  }
}

}  // namespace
}  // namespace merv
