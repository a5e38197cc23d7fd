// The size, date and time columns of file lists, and the totals that end a listing.

#include "tools/listing_columns.h"

#include <gtest/gtest.h>

namespace merv {
namespace {

// One input and the two answers expected for it; in these rows the second is true only where the
// first is.
struct ColumnsCase {
  const char* text;
  bool all;
  bool allAndNothingElse;
};

TEST(ListingColumns, FindsTheSizeTheDateAndTheTime) {
  // The columns may come in any order, and dots may split a date or group a size, as in
  // "15.12.2010 23:59:59 1.234.567". Each of the three is required: "12/15/2010 11258" has no
  // time, "1/2 12:30 5" has no full date, and "Space game" stands where a size would. A file name
  // after the columns clears only the second answer.
  const ColumnsCase cases[] = {
      {"12/15/2010 06:34 PM  11258 Bytes", true, true},
      {"25307 3-17-87   1:10p", true, true},
      {"  28,394 10-13-95   9:07p", true, true},
      {"123 2026-12-22  10:00", true, true},
      {"15.12.2010 23:59:59 1.234.567", true, true},
      {"123 2026-12-22  10:00  alert.bas", true, false},
      {"12/15/2010 06:34 PM  Space game", false, false},
      {"12/15/2010 11258", false, false},
      {"1.234.567 12:00 1-2-1234", true, true},
      {"QBasic source 98", false, false},
      {"1993 12:", false, false},
      {"1/2 12:30 5", false, false},
      {"", false, false},
  };
  for (const ColumnsCase& c : cases) {
    // Names the failing row, since EXPECT_EQ lets the loop go on.
    SCOPED_TRACE(c.text);
    ListingColumns columns = listingColumns(c.text);
    EXPECT_EQ(columns.all(), c.all);
    EXPECT_EQ(columns.allAndNothingElse(), c.allAndNothingElse);
  }
}

TEST(ListingColumns, TellsTheTotalsOfAListingFromADescription) {
  // Indentation counts: the last row has the numbers of the first but starts at the left edge, so
  // it is not a total. Text after the totals also rules a line out, as in "bytes). READY".
  const std::pair<const char*, bool> cases[] = {
      {"       29 file(s)        305,586 bytes", true},
      {"                      73,351,168 bytes free", true},
      {"        2 Dir(s)  262,144,000 bytes free", true},
      {"       12 File(s)    123456 bytes free", true},
      {"        2 files                 246 bytes", true},
      {"                          1 454 592 bytes free", true},
      {"                                 800,000 bytes). READY", false},
      {"   2 files of notes", false},
      {"   files 2", false},
      {"   2 4 6", false},
      {"29 file(s)  305,586 bytes", false},
  };
  for (const auto& [line, total] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(isListingTotal(line), total);
  }
}

}  // namespace
}  // namespace merv
