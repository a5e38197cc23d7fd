// The directories of CP/M LBR libraries written from their layout: members in use, deleted
// and unused entries, sizes from sectors and the unused bytes, CP/M dates, and damage.

#include "media/lbr_directory.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/media_test_support.h"
#include "support/archive_bytes.h"

namespace merv {
namespace {

using testing::lbrEntry;
using testing::lbrLibrary;

MediumDirectory readLbr(const std::string& bytes) {
  return testing::readBytes(bytes, [](InputFile& file) { return readLbrDirectory(file); });
}

TEST(LbrDirectory, ListsTheMembersInUseWithSizesAndDates) {
  // Entry 0 is the directory itself, so the four members take entries 1 to 4. Five entries of 32
  // bytes make 160, more than one 128-byte sector holds.
  std::string library = lbrLibrary({{"HELLO.COM", "abc"},
                                    {"READ.ME", std::string(300, 'x')},
                                    {"NOTYPE", std::string(128, 'y')},
                                    {"SQUEEZED.DQC", ""}},
                                   2, 1);
  // READ.ME is entry 2, at byte 64. Exactly 32 bytes are exchanged, so the entries and data after
  // it keep their places.
  library.replace(2 * 32, 32, lbrEntry({0xFE, "GONE", "TXT", 2, 1}));  // READ.ME deleted
  MediumDirectory directory = readLbr(library);
  EXPECT_EQ(directory.kind, "LBR");
  EXPECT_EQ(directory.damage, "");
  std::vector<std::string> shown;
  for (const MediumEntry& entry : directory.entries) shown.push_back(testing::shown(entry));
  // HELLO.COM fills one sector of 128 bytes, of which 125 are unused, hence 3. A name without a
  // type gets no point, and an empty member is still listed.
  EXPECT_EQ(shown, (std::vector<std::string>{"HELLO.COM 3", "NOTYPE 128", "SQUEEZED.DQC 0"}));
  EXPECT_EQ(testing::stampText(directory.entries[0].stamp), "1978-01-01 12:34:56");
}

// Day 1 is 1 January 1978. Two years of 365 days end at day 730, so 730 + 59 = 789 is 28 February
// 1980, and 790 must be the leap day.
TEST(LbrDirectory, CpmDayNumbersCountFromTheLastDayOf1977) {
  struct Row {
    std::uint16_t day;
    const char* date;
  } rows[] = {{1, "1978-01-01"},   {59, "1978-02-28"},   {789, "1980-02-28"},
              {790, "1980-02-29"}, {8035, "1999-12-31"}, {8036, "2000-01-01"}};
  for (const Row& row : rows) {
    MediumDirectory directory = readLbr(lbrLibrary({{"A.TXT", "x"}}, 1, row.day));
    ASSERT_EQ(directory.entries.size(), 1u);
    EXPECT_EQ(testing::stampText(directory.entries[0].stamp).substr(0, 10), row.date) << row.day;
  }
  EXPECT_EQ(readLbr(lbrLibrary({{"A.TXT", "x"}}, 1, 0)).entries[0].stamp.year, 0);  // no date
}

TEST(LbrDirectory, ADirectoryOrMemberPastTheEndIsDamage) {
  std::string library = lbrLibrary({{"FIRST.TXT", "one"}, {"SECOND.TXT", "two"}});
  // The last 128 bytes are SECOND.TXT's only sector; the directory and FIRST.TXT stay whole, so
  // the member before the damage is still listed.
  MediumDirectory cut = readLbr(library.substr(0, library.size() - 128));
  ASSERT_EQ(cut.entries.size(), 1u);
  EXPECT_EQ(cut.damage, "the member SECOND.TXT runs past the end of the file");
  std::string longDirectory = library;
  // Byte 14 is the low byte of the directory's own length: 0x40 sectors of 128 bytes are the 8192
  // in the message.
  longDirectory[14] = '\x40';  // 64 sectors of directory in a file of 3
  EXPECT_EQ(readLbr(longDirectory).damage, "the directory of 8192 bytes is longer than the file");
  EXPECT_TRUE(readLbr(longDirectory).entries.empty());
}

TEST(LbrDirectory, SignatureIsTheDirectorysOwnEntry) {
  EXPECT_TRUE(looksLikeLbrLibrary(lbrLibrary({{"A.TXT", "x"}})));
  EXPECT_FALSE(looksLikeLbrLibrary(lbrEntry({0, "", "", 0, 0})));      // no length
  EXPECT_FALSE(looksLikeLbrLibrary(lbrEntry({0, "", "", 1, 1})));      // not at sector 0
  EXPECT_FALSE(looksLikeLbrLibrary(lbrEntry({0, "A", "TXT", 0, 1})));  // a named member
  // The NUL and eleven blanks match a directory entry, but "te" stands where the sector index must
  // be 0.
  EXPECT_FALSE(looksLikeLbrLibrary(std::string(1, '\0') + "           text follows here ..."));
}

}  // namespace
}  // namespace merv
