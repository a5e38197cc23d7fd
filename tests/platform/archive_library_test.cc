// libarchive loaded at run time: a machine without it gives no lister, and the lister reads an
// archive only through the file it is handed, a read error of which comes back as the failure
// the file raised, once the library has let go.

#include "platform/archives/libarchive_lister.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakes/memory_file_system.h"
#include "support/archive_bytes.h"
#include "support/failure_of.h"

namespace merv {
namespace {

std::vector<std::string> pathsOf(ArchiveLister& lister, InputFile& file, ArchiveListing& listing) {
  std::vector<std::string> paths;
  listing = lister.list(file, ImageNames::Extended, [&](const ArchiveEntry& entry) {
    paths.push_back(entry.path + (entry.isFolder ? "/" : "") + " " + std::to_string(entry.size));
    return true;
  });
  return paths;
}

TEST(ArchiveLibrary, AMissingLibraryGivesNoListerAndIsLookedForOnce) {
  ArchiveLibrary missing("libarchive-missing.so.13");
  EXPECT_EQ(missing.lister(), nullptr);
  EXPECT_EQ(missing.lister(), nullptr);
}

TEST(ArchiveLibrary, ListsAnArchiveThroughTheFileItIsHanded) {
  ArchiveLibrary library;
  ArchiveLister* lister = library.lister();
  ASSERT_NE(lister, nullptr) << "libarchive13 is needed (scripts/ensure-tools installs it)";
  MemoryFileSystem files;
  files.setFile("A.ZIP", testing::zipArchive({{"README.TXT", "hello"},
                                              {"docs/GUIDE.DOC", std::string(3000, 'g')}}));
  auto file = files.openForReading("A.ZIP");
  ArchiveListing listing;
  EXPECT_EQ(pathsOf(*lister, *file, listing),
            (std::vector<std::string>{"README.TXT 5", "docs/GUIDE.DOC 3000"}));
  EXPECT_EQ(listing.format, "ZIP");
  EXPECT_EQ(listing.damage, "");

  // Text is no archive the library knows.
  files.setFile("TEXT", "README.TXT  hello\r\n");
  auto text = files.openForReading("TEXT");
  EXPECT_TRUE(pathsOf(*lister, *text, listing).empty());
  EXPECT_EQ(listing.format, "archive");
  EXPECT_NE(listing.damage, "");
}

TEST(ArchiveLibrary, AReadErrorOfTheFileIsItsFailure) {
  ArchiveLibrary library;
  ArchiveLister* lister = library.lister();
  ASSERT_NE(lister, nullptr) << "libarchive13 is needed (scripts/ensure-tools installs it)";
  MemoryFileSystem files;
  files.setFile("A.ZIP", testing::zipArchive({{"README.TXT", std::string(200000, 'r')}}));
  files.failReads("A.ZIP", kDiskMediaError, 100000);
  auto file = files.openForReading("A.ZIP");
  ArchiveListing listing;
  EXPECT_EQ(testing::failureOf([&] { pathsOf(*lister, *file, listing); }).number(),
            kDiskMediaError);
}

}  // namespace
}  // namespace merv
