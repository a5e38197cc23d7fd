/*
 * Checks the DIR-style text made from a medium's entries, the counts taken from them, and the rule
 * for names that fit 8.3. The entries are built by hand and handed to dirListing, whose whole
 * output is compared, so column widths and line ends are part of what is fixed here. Further tests
 * cover clock times, missing dates, damage and names with control bytes. The last one runs
 * dosShortName over a table of names.
 */
#include "media/dir_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "media/short_name.h"

namespace merv {
namespace {

// Each entry gets the same stamp, 13:07 on 25 November 1998, which the listings show as 11-25-98
// and 1:07p. A test that needs another time overwrites it.
MediumEntry file(std::string folder, std::string shortName, std::uint64_t size,
                 std::string longName = "") {
  MediumEntry entry;
  entry.folder = std::move(folder);
  entry.shortName = std::move(shortName);
  entry.longName = std::move(longName);
  entry.size = size;
  entry.stamp = DosStamp{1998, 11, 25, 13, 7, 0};
  return entry;
}

MediumEntry folder(std::string within, std::string name) {
  MediumEntry entry = file(std::move(within), std::move(name), 0);
  entry.isFolder = true;
  return entry;
}

// PONG.EXE comes before the entry of its folder, yet GAMES\OLD is listed after GAMES and before
// EMPTY. Folders get no line within their parent, and the totals cover a folder's own files only:
// 1122 + 980 + 7 + 3 makes the 2112 bytes of the root. An empty folder still gets its heading and
// a total of zero.
TEST(DirListing, RootFirstThenFoldersDepthFirstInTheirOrderWithTotals) {
  MediumDirectory medium;
  medium.label = "DISK017";
  medium.entries = {folder("", "GAMES"),
                    file("", "ALERT.BAS", 1122),
                    file("GAMES\\OLD", "PONG.EXE", 5),  // before its folder's entry
                    file("GAMES", "ASTRO.BAS", 1277),
                    folder("GAMES", "OLD"),
                    folder("", "EMPTY"),
                    file("", "LETTER~1.TXT", 980, "Letter to the club.txt"),
                    file("", "", 7, "a name.that does not fit"),
                    file("", "README", 3)};
  EXPECT_EQ(dirListing(medium, "DISK1.IMG"),
            " Volume in drive A is DISK017\r\n"
            "\r\n Directory of A:\\\r\n\r\n"
            "ALERT    BAS       1122  11-25-98   1:07p\r\n"
            "LETTER~1 TXT        980  11-25-98   1:07p Letter to the club.txt\r\n"
            "                      7  11-25-98   1:07p a name.that does not fit\r\n"
            "README                3  11-25-98   1:07p\r\n"
            "         4 File(s)           2112 bytes\r\n"
            "\r\n Directory of A:\\GAMES\r\n\r\n"
            "ASTRO    BAS       1277  11-25-98   1:07p\r\n"
            "         1 File(s)           1277 bytes\r\n"
            "\r\n Directory of A:\\GAMES\\OLD\r\n\r\n"
            "PONG     EXE          5  11-25-98   1:07p\r\n"
            "         1 File(s)              5 bytes\r\n"
            "\r\n Directory of A:\\EMPTY\r\n\r\n"
            "         0 File(s)              0 bytes\r\n");
  MediumCounts counts = countMedium(medium);
  EXPECT_EQ(counts.folders, 3u);
  EXPECT_EQ(counts.files, 6u);
  EXPECT_EQ(counts.longNames, 2u);  // the alias and the name without an 8.3 form
}

// An archive may name a folder only in the paths of its files: it is counted all the same.
TEST(DirListing, FoldersWithoutEntriesOfTheirOwnAreCounted) {
  MediumDirectory medium;
  medium.entries = {file("DOCS\\OLD", "A.TXT", 1), file("DOCS", "B.TXT", 1),
                    folder("", "GAMES"), file("", "C.TXT", 1)};
  EXPECT_EQ(countMedium(medium).folders, 3u);  // DOCS, DOCS\OLD and GAMES
  EXPECT_EQ(countMedium(medium).files, 3u);
}

// The hour after midnight is written as 12 with an a and noon as 12 with a p; years keep two
// digits, so 2000 becomes 00. The medium has no label here, which changes the first line.
TEST(DirListing, TimesAndMissingDatesAndDamage) {
  MediumDirectory medium;
  MediumEntry midnight = file("", "A", 0);
  midnight.stamp = DosStamp{2027, 1, 2, 0, 5, 0};
  MediumEntry noon = file("", "B", 0);
  noon.stamp = DosStamp{2000, 12, 31, 12, 0, 0};
  MediumEntry undated = file("", "C", 0);
  // An empty stamp leaves date and time out, and the line ends right after the size.
  undated.stamp = {};
  medium.entries = {midnight, noon, undated};
  // Damage does not replace the listing: the entries read before it and their total stay, and the
  // message follows with the name passed as the second argument.
  medium.damage = "the chain of folder \\X leaves the volume (cluster 9999)";
  EXPECT_EQ(dirListing(medium, "BAD.IMG"),
            " Volume in drive A has no label\r\n"
            "\r\n Directory of A:\\\r\n\r\n"
            "A                     0  01-02-27  12:05a\r\n"
            "B                     0  12-31-00  12:00p\r\n"
            "C                     0\r\n"
            "         3 File(s)              0 bytes\r\n"
            "\r\n *** the rest of BAD.IMG could not be read: the chain of folder \\X leaves "
            "the volume (cluster 9999)\r\n");
}

// A hostile name can neither end a line nor make one longer than a compare line holds, so no
// piece of a name becomes a line that is looked up.
TEST(DirListing, ControlBytesAndOverlongNamesStayOnTheirLine) {
  MediumDirectory medium;
  // The lengths are given because a NUL would otherwise end the text early, as it would in the
  // short name and in the set of forbidden bytes below.
  medium.label = std::string("A\rB\x1A", 4);
  medium.entries = {
      file("", std::string("X\nY.\0Z", 6), 1, std::string(300, 'L') + "\r\nEVIL.EXE")};
  const std::string listing = dirListing(medium, "M");
  std::size_t lines = 0;
  for (std::size_t start = 0; start < listing.size();) {
    const std::size_t end = listing.find("\r\n", start);
    // This must stop the test: with npos, end + 2 would wrap round to 1 and the loop would start
    // over without end.
    ASSERT_NE(end, std::string::npos);
    const std::string line = listing.substr(start, end - start);
    EXPECT_LE(line.size(), 255u);
    EXPECT_EQ(line.find_first_of(std::string("\r\n\x1A\0", 4)), std::string::npos) << line;
    start = end + 2;
    ++lines;
  }
  // The six are the volume line, a blank line, the folder heading, a blank line, the file and the
  // total. If the line break inside the long name got through, EVIL.EXE would make a seventh.
  EXPECT_EQ(lines, 6u);
  // Each control byte becomes a question mark, and the name is still split at its point: X?Y is
  // padded to nine columns and ?Z follows.
  EXPECT_NE(listing.find("X?Y      ?Z"), std::string::npos);
}

// A name fits with one to eight characters, at most one point, and an extension of one to three.
// Blanks, plus signs and brackets are refused, while ~ and $ are allowed. Only the letters a to z
// are seen to change case: byte 0x82 stays as it is beside a t that becomes T.
TEST(ShortName, FitsAsDosWouldStoreIt) {
  struct Case {
    std::string name;
    std::string stored;  // empty: does not fit
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT"},
      {"ReadMe", "README"},
      {"ABCDEFGH.ABC", "ABCDEFGH.ABC"},
      {"abcdefghi.txt", ""},
      {"a.html", ""},
      {"a.b.c", ""},
      {".profile", ""},
      {"name.", ""},
      {"my file.txt", ""},
      {"a+b.txt", ""},
      {"x[1].c", ""},
      {"~$x.doc", "~$X.DOC"},
      {"\x82t\x82.txt", "\x82T\x82.TXT"},
      {"", ""},
      {"tab\t.c", ""},
  };
  for (const Case& c : cases) {
    std::optional<std::string> stored = dosShortName(c.name);
    // A name that does not fit gives no value, which value_or turns into the empty text of the
    // table.
    EXPECT_EQ(stored.value_or(""), c.stored) << c.name;
  }
}

}  // namespace
}  // namespace merv
