#include "matcher/missed_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace merv {
namespace {

struct Case {
  std::string line;  // as classified: tabs expanded, the case folded where `folded`
  bool firstLine = false;
  bool folded = false;
  std::optional<MissCause> cause;
  std::size_t indentation = 0;
};

// A row for each cause, rows where the cause is there but the line names no file (prose,
// headings, totals, a word without an extension, a second cause), and lines merv reads as
// they are.
TEST(MissedName, EachCauseCountsOnlyWhereItAloneKeepsANameFromTheLookup) {
  const Case cases[] = {
      {"readme.1st", false, false, MissCause::LowerCase},
      {"alert    bas     1122  11-25-98  11:17a", false, false, MissCause::LowerCase},
      {"Files wanted from the December mailing", false, false, std::nullopt},
      {"readme.1st", false, true, std::nullopt},  // -i looked it up already
      {"    ALERT.BAS", false, false, MissCause::Indented, 4},
      {"        ALERT    BAS      1122  11-25-98", false, true, MissCause::Indented, 8},
      {"    alert.bas", false, false, std::nullopt},  // lower case as well
      {" VOLUME IN DRIVE A IS MAILING", false, true, std::nullopt},  // a heading's one blank
      {"        6 FILES          24 525 BYTES", false, true, std::nullopt},
      {"    Directory of the diskettes", false, false, std::nullopt},
      {"./BEEHIVE/GAMES/ANIMAL.ARC", false, false, MissCause::Path},
      {"C:\\GAMES\\ANIMAL.ARC   1234", false, false, MissCause::Path},
      {"./beehive/games/animal.arc", false, false, std::nullopt},
      {"GAMES/", false, false, std::nullopt},
      {"STARSH~1 ARC     1234", false, false, MissCause::Alias},
      {"LONGNAME~12.TXT", false, false, std::nullopt},  // 11 characters: no DOS name
      {"CAF\x82.TXT", false, false, MissCause::HighBytes},
      {"\xEF\xBB\xBF" "ALERT.BAS", true, false, MissCause::ByteOrderMark},
      {"\xEF\xBB\xBF" "ALERT.BAS", false, false, MissCause::HighBytes},
      {"\xEF\xBB\xBF" "Files wanted", true, false, std::nullopt},
      {"    TAB", false, false, std::nullopt},  // a word with no extension
      {"    ALL       is a list processing tool", false, true, std::nullopt},
      {"    README      1234", false, false, std::nullopt},
      {"    V1.", false, false, std::nullopt},
      {"-- end --", false, false, std::nullopt},
      {"", true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::optional<MissedName> missed = missedName(c.line, 12, c.firstLine, c.folded);
    ASSERT_EQ(missed.has_value(), c.cause.has_value());
    if (!missed) continue;
    EXPECT_EQ(missed->cause, *c.cause);
    EXPECT_EQ(missed->indentation, c.indentation);
  }
}

TEST(MissedName, ACountThatBuildsNoKeyCountsNothing) {
  EXPECT_FALSE(missedName("readme.1st", -1, false, false));
  EXPECT_FALSE(missedName("readme.1st", 30000, false, false));
  EXPECT_EQ(missedName("readme.1st", 8, false, false)->cause, MissCause::LowerCase);
}

}  // namespace
}  // namespace merv
