// Archive directories as the lister gives them, made into a medium's entries: paths taken
// apart safely, names in code page 437 and the 8.3 rule, an image's level-1 names paired with
// their long forms, damage kept, and the rows of the table of media that need the library.

#include "media/archive_directory.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/media_test_support.h"
#include "media/medium_readers.h"
#include "platform/fakes/fake_archive_lister.h"
#include "support/archive_bytes.h"

namespace merv {
namespace {

ArchiveEntry file(std::string path, std::uint64_t size) {
  ArchiveEntry entry;
  entry.path = std::move(path);
  entry.size = size;
  entry.time = LocalTime{1996, 7, 8, 9, 10, 12};
  return entry;
}
ArchiveEntry folder(std::string path) {
  ArchiveEntry entry = file(std::move(path), 0);
  entry.isFolder = true;
  return entry;
}

std::vector<std::string> shownEntries(const MediumDirectory& directory) {
  std::vector<std::string> shown;
  for (const MediumEntry& entry : directory.entries) shown.push_back(testing::shown(entry));
  return shown;
}

// The start of an ISO 9660 image: its first volume descriptor's mark at byte 32769.
const std::string kImage = std::string(32769, '\0') + "CD001" + std::string(100, '\0');

MediumDirectory readWith(FakeArchiveLister& lister, const std::string& bytes = "PK\x03\x04") {
  return testing::readBytes(bytes,
                            [&](InputFile& file) { return readArchiveDirectory(lister, file); });
}

TEST(ArchiveDirectory, PathsBecomeFoldersAndNamesThatNeverLeaveTheMedium) {
  FakeArchiveLister lister;
  lister.listing.format = "ZIP";
  lister.entries = {file("readme.txt", 10),
                    folder("docs/"),
                    file("docs/Guide To It.doc", 20),
                    file("./docs/../docs//x.c", 30),
                    file("/abs/../../../etc/passwd", 40),
                    file("Long Folder/inner.c", 50),
                    file("DOCS\\OLD.TXT", 55),     // a folder parted by a backslash, as on DOS
                    file("caf\xC3\xA9.txt", 60),   // UTF-8: code page 437 has it
                    file("\xE6\x97\xA5.txt", 70),  // UTF-8: it has not
                    file("CAF\x82.TXT", 80),       // stored bytes of code page 437
                    file("./", 0)};
  MediumDirectory directory = readWith(lister);
  EXPECT_EQ(directory.kind, "ZIP");
  EXPECT_EQ(directory.damage, "");
  EXPECT_EQ(shownEntries(directory),
            (std::vector<std::string>{"README.TXT 10", "DOCS <DIR>", "DOCS\\|Guide To It.doc 20",
                                      "DOCS\\X.C 30", "ETC\\PASSWD 40", "Long Folder\\INNER.C 50",
                                      "DOCS\\OLD.TXT 55", "CAF\x82.TXT 60", "|?.txt 70",
                                      "CAF\x82.TXT 80"}));
  EXPECT_EQ(testing::stampText(directory.entries[0].stamp), "1996-07-08 09:10:12");
}

TEST(ArchiveDirectory, DamageAndTheEntriesBeforeItAreKept) {
  FakeArchiveLister lister;
  lister.listing = {"7z", "Damaged 7-Zip archive"};
  lister.entries = {file("A.TXT", 1)};
  MediumDirectory directory = readWith(lister);
  EXPECT_EQ(directory.damage, "Damaged 7-Zip archive");
  EXPECT_EQ(shownEntries(directory), std::vector<std::string>{"A.TXT 1"});
}

// The plain pass gives the level-1 names, the extended one the same files in another order
// (as Joliet's own tree is); files are paired inside paired folders, by size and by likeness
// of name among files of the same size.
TEST(ArchiveDirectory, AnImagesLevelOneNamesArePairedWithTheirLongForms) {
  FakeArchiveLister lister;
  lister.listing.format = "ISO 9660";
  lister.plainEntries = {folder("SUB_FOLD"),      file("SUB_FOLD/EMPTY2", 0),
                         file("README.TXT", 3),   file("SUB_FOLD/EMPTY1", 0),
                         file("A_VERY_L.TEX", 2), folder("PLAIN"),
                         file("PLAIN/X.C", 1)};
  lister.entries = {file("Sub_Folder_Long/empty1", 0),
                    file("a_very_long_name.text", 2),
                    folder("Sub_Folder_Long"),
                    file("README.TXT", 3),
                    folder("plain"),
                    file("Sub_Folder_Long/empty2", 0),
                    file("plain/x.c", 1)};
  MediumDirectory directory = readWith(lister, kImage);
  EXPECT_EQ(lister.listings, 2);
  EXPECT_EQ(directory.kind, "ISO 9660");
  EXPECT_EQ(shownEntries(directory),
            (std::vector<std::string>{"A_VERY_L.TEX|a_very_long_name.text 2", "PLAIN|plain <DIR>",
                                      "README.TXT 3", "SUB_FOLD|Sub_Folder_Long <DIR>",
                                      "plain\\X.C|x.c 1", "Sub_Folder_Long\\EMPTY1|empty1 0",
                                      "Sub_Folder_Long\\EMPTY2|empty2 0"}));
}

TEST(ArchiveDirectory, AnImageWithoutLongFormsKeepsItsLevelOneNames) {
  FakeArchiveLister lister;
  lister.listing.format = "ISO 9660";
  lister.plainEntries = {folder("DIR"), file("DIR/A.TXT", 1)};
  lister.entries = lister.plainEntries;
  EXPECT_EQ(shownEntries(readWith(lister, kImage)),
            (std::vector<std::string>{"DIR <DIR>", "DIR\\A.TXT 1"}));
}

TEST(ArchiveDirectory, TheTableOfMediaReadsArchivesOnlyWithTheLibrary) {
  FakeArchiveLister lister;
  lister.listing.format = "ZIP";
  lister.entries = {file("A.TXT", 1)};
  const MediumLibraries withLibrary{&lister};
  const MediumLibraries withoutLibrary{};
  auto read = [](const std::string& bytes, const MediumLibraries& libraries) {
    MemoryFileSystem files;
    files.setFile("MEDIUM", bytes);
    return readMedium(*files.openForReading("MEDIUM"), libraries);
  };
  const std::string zip = "PK\x03\x04 and what follows";
  const std::string gzip = "\x1F\x8B and what follows";

  std::optional<MediumDirectory> listed = read(zip, withLibrary);
  ASSERT_TRUE(listed);
  EXPECT_EQ(shownEntries(*listed), std::vector<std::string>{"A.TXT 1"});
  std::optional<MediumDirectory> refused = read(zip, withoutLibrary);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->damage, kArchiveLibraryMissing);
  EXPECT_TRUE(refused->entries.empty());

  // A compressed stream is an archive only when the library finds one in it.
  EXPECT_TRUE(read(gzip, withLibrary));
  EXPECT_FALSE(read(gzip, withoutLibrary));
  lister.listing.format = std::string(kUnknownArchiveFormat);
  EXPECT_FALSE(read(gzip, withLibrary));
  // So is a tar: a text with "ustar" where a tar header has it stays text.
  EXPECT_FALSE(read(std::string(257, ' ') + "ustar in a line of text\r\n", withLibrary));

  // ARC and LBR need no library; text needs no reader.
  EXPECT_TRUE(read(testing::arcArchive({{"A.TXT", "x"}}), withoutLibrary));
  EXPECT_TRUE(read(testing::lbrLibrary({{"A.TXT", "x"}}), withoutLibrary));
  EXPECT_FALSE(read("A.TXT  1  1-01-80\r\n", withLibrary));
  EXPECT_EQ(lister.listings, 4);  // the ZIP, the two compressed streams and the text
}

}  // namespace
}  // namespace merv
