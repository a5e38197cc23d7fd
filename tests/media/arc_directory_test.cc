// The member chain of ARC archives written from its layout: members of each header form,
// information items, and the damage of a chain that breaks off.

#include "media/arc_directory.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/media_test_support.h"
#include "support/archive_bytes.h"

namespace merv {
namespace {

using testing::arcArchive;
using testing::ArchivedFile;
using testing::arcMember;
using testing::kArcEnd;

MediumDirectory readArc(const std::string& bytes) {
  return testing::readBytes(bytes, [](InputFile& file) { return readArcDirectory(file); });
}

// Turns the entries into text in their own order, so one comparison checks names, sizes, order and
// the absence of extra entries.
std::vector<std::string> shownEntries(const MediumDirectory& directory) {
  std::vector<std::string> shown;
  for (const MediumEntry& entry : directory.entries) shown.push_back(testing::shown(entry));
  return shown;
}

// Four members are written and three come back: the one of kind 20 is stepped over although it has
// a name. Kind 1 is the older header form, and its neighbours show that the chain continues
// correctly after it.
TEST(ArcDirectory, ListsEveryMemberOfEachHeaderFormAndSkipsInformationItems) {
  ArchivedFile old{"OLD.COM", "12345", testing::dosDate(1985, 1, 2), testing::dosTime(3, 4, 6)};
  std::string bytes = arcMember(old, 1) + arcMember({"README.DOC", std::string(300, 'x')}) +
                      arcMember({"COMMENT", "an archive comment"}, 20) +
                      arcMember({"GAME.EXE", "abc"}, 8) + kArcEnd;
  MediumDirectory directory = readArc(bytes);
  EXPECT_EQ(directory.kind, "ARC");
  EXPECT_EQ(directory.damage, "");
  EXPECT_EQ(shownEntries(directory),
            (std::vector<std::string>{"OLD.COM 5", "README.DOC 300", "GAME.EXE 3"}));
  // The first stamp was given with the member; the second is the one a member gets when the test
  // names none. Both have even seconds, because DOS times count in steps of two.
  EXPECT_EQ(testing::stampText(directory.entries[0].stamp), "1985-01-02 03:04:06");
  EXPECT_EQ(testing::stampText(directory.entries[1].stamp), "1989-06-30 12:34:56");
}

TEST(ArcDirectory, ABrokenChainIsDamageAfterTheMembersBeforeIt) {
  // This member takes 32 bytes, a header of 29 and the 3 of "one", which is why the messages below
  // speak of byte 32.
  const std::string first = arcMember({"FIRST.TXT", "one"});
  std::string tooLong = arcMember({"LONG.TXT", "two"});
  // Byte 15 follows the mark, the kind and the 13 bytes of the name, so it is the low byte of the
  // stored size. The size becomes 127 where only 3 bytes of data follow.
  tooLong[15] = '\x7F';  // a stored size past the end of the file
  std::string unknown = arcMember({"ODD.TXT", "x"}, 15);
  struct Row {
    const char* what;
    std::string bytes;
    const char* damage;
  } rows[] = {
      {"no end mark", first, "the chain of members runs past the end of the file at byte 32"},
      {"stored size past the end", first + tooLong + kArcEnd, "the member at byte 32 runs past"},
      {"a header cut short", first + arcMember({"CUT.TXT", ""}).substr(0, 20),
       "the member at byte 32 runs past"},
      {"no mark", first + "garbage", "no member header at byte 32"},
      {"unknown kind", first + unknown + kArcEnd, "a header of unknown kind 15 at byte 32"},
      {"no name", first + arcMember({"", "x"}) + kArcEnd, "a member without a name at byte 32"},
  };
  for (const Row& row : rows) {
    MediumDirectory directory = readArc(row.bytes);
    EXPECT_EQ(shownEntries(directory), std::vector<std::string>{"FIRST.TXT 3"}) << row.what;
    // rfind from position 0 tests for a prefix, so a row may give just the start of the message.
    EXPECT_EQ(directory.damage.rfind(row.damage, 0), 0u) << row.what << ": " << directory.damage;
  }
}

// The mark alone is not enough: a known kind and a plausible name must follow it. An archive
// holding just its end mark is therefore refused, and so are kind 40 and a name that begins with a
// blank.
TEST(ArcDirectory, SignatureIsAMemberHeaderWithAName) {
  EXPECT_TRUE(looksLikeArcArchive(arcArchive({{"A.TXT", "x"}})));
  EXPECT_TRUE(looksLikeArcArchive(arcMember({"OLD.COM", "x"}, 1) + kArcEnd));
  EXPECT_FALSE(looksLikeArcArchive(kArcEnd + std::string(40, ' ')));  // empty
  EXPECT_FALSE(
      looksLikeArcArchive("\x1A"
                          "2 text that follows an end mark ....."));  // no NUL
  EXPECT_FALSE(looksLikeArcArchive(arcMember({"A.TXT", "x"}, 40)));   // method
  EXPECT_FALSE(looksLikeArcArchive(arcMember({" A.TXT", "x"})));      // name
}

}  // namespace
}  // namespace merv
