// Building catalogue records from the lines of text lists, and their order.

#include "tools/catalogue_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tools/record_layout.h"

namespace merv {
namespace {

// 32 bytes of key field leave 2 of the 34 for CR LF. This is the layout wherever a case names no
// other.
constexpr RecordLayout kBuiltIn{34, 32};

// What one list gives: its records after sorting, its notes in the order they were reported, and
// the tally of addList.
struct Build {
  std::vector<std::string> records;
  std::vector<ListLineNote> notes;
  ListTally tally;
};

// Each call has a builder of its own, so no case sees records of another.
Build build(std::string_view list, RecordLayout layout = kBuiltIn,
            const std::optional<std::string>& location = std::nullopt) {
  Build result;
  CatalogueBuilder builder(layout);
  result.tally = builder.addList(
      list, location, [&result](const ListLineNote& note) { result.notes.push_back(note); });
  // sortedRecords takes the builder as an rvalue, so it is the last call made on it.
  result.records = std::move(builder).sortedRecords();
  return result;
}

// A built-in record: the key field padded to 32 bytes, then CR LF.
std::string record(const std::string& keyField) {
  // Adding 32 blanks and then cutting to 32 pads a short field and shortens a long one alike, so a
  // case may give more text than fits: "OLD      ARC 1234  01-01-90  old thi" is compared up to
  // "old".
  return (keyField + std::string(32, ' ')).substr(0, 32) + "\r\n";
}

// One line and what must come of it: a record, a record with a warning, or a skip with its reason.
// An empty record without a reason is a line passed over silently, such as a blank line or a
// comment.
struct LineCase {
  const char* name;
  std::string line;
  std::string record;            // the whole record of 34 bytes; empty: no record
  const char* reason = nullptr;  // the line is skipped for this reason
  bool replaced = false;         // the record holds "?" for characters code page 437 lacks
};

// Compared word for word with the reason in the note, so new wording in the builder has to be
// repeated here.
constexpr char kNeverLookedUp[] =
    "merv never looks this name up (a leading \"-\" or a character above code 95)";
constexpr char kFolder[] = "a folder (<DIR>)";

// The expected records have the name in bytes 0 to 7, the extension in 9 to 11 and the text from
// byte 13 on. That leaves 19 of the 32 bytes for text, which is why 40 letters d are cut to 19. A
// dotted name and a listing line come out in the same form.
std::vector<LineCase> lineCases() {
  // Conversion goes character by character, not byte by byte: the nine two-byte characters after
  // TCPBOOK become nine question marks. A line that is not valid UTF-8 keeps its bytes. The check
  // for names that are never looked up applies to the converted name, so an accented capital is
  // refused in either encoding.
  return {
      // Dotted names.
      {"dotted name and description", "COMMAND.COM  DOS 3.3 system",
       "COMMAND  COM DOS 3.3 system     \r\n"},
      {"dotted 8.3 name", "ABCDEFGH.TXT notes", "ABCDEFGH TXT notes              \r\n"},
      {"lower-case dotted name to upper case, description kept", "command.com  dos disk",
       "COMMAND  COM dos disk           \r\n"},
      {"name only", "X.BAS", "X        BAS                    \r\n"},
      {"no extension, trailing point", "README.   read me", "README       read me            \r\n"},
      {"short extension", "H!UNPACK.C   unpacker", "H!UNPACK C   unpacker           \r\n"},
      {"characters up to code 95 kept", "BAS_LIB.DOC  [ref]^",
       "BAS_LIB  DOC [ref]^             \r\n"},
      {"over-long description cut at the key width", "A.B " + std::string(40, 'd'),
       "A        B   ddddddddddddddddddd\r\n"},
      {"tab after the name", "FOO.BAS\tfoo program", "FOO      BAS foo program        \r\n"},
      {"CR LF line end", "Y.TXT why\r\n", "Y        TXT why                \r\n"},
      // Directory-listing lines: name, blank, extension in columns 10 to 12, blank.
      {"listing line, description from column 13", "COMMAND  COM    25307 3-17-87",
       "COMMAND  COM 25307 3-17-87      \r\n"},
      {"listing line, full name", "ABCDEFGH TXT notes", "ABCDEFGH TXT notes              \r\n"},
      {"lower-case listing line to upper case", "alert    bas  qbasic",
       "ALERT    BAS qbasic             \r\n"},
      {"name only in listing form", "X        BAS", "X        BAS                    \r\n"},
      {"no extension, listing form", "FIDO         reference text R",
       "FIDO         reference text R   \r\n"},
      {"over-long listing line cut", "COMMAND  COM    25307 3-17-87   1:10p",
       "COMMAND  COM 25307 3-17-87   1:1\r\n"},
      // A first word without a point that is no listing line: a name without an extension.
      {"no extension, name alone", "DNS", "DNS                             \r\n"},
      {"no point, text in column 12", "MIDDLE     no extension",
       "MIDDLE       no extension       \r\n"},
      {"no point, text in column 9", "README  Read me", "README       Read me            \r\n"},
      {"no point, text in column 11", "README    Read me", "README       Read me            \r\n"},
      {"no point, text past column 12", "README   TEXT", "README       TEXT               \r\n"},
      {"no point, a point where a listing's extension would be", "FOO      B.S",
       "FOO          B.S                \r\n"},
      {"no point, one blank", "dns Domain Name Service", "DNS          Domain Name Service\r\n"},
      {"no point, tab after the name", "FOO\tfoo program", "FOO          foo program        \r\n"},
      // UTF-8 lines become code page 437; other lines are code page 437 already.
      {"UTF-8 description", "CAFE.TXT  caf\xC3\xA9 cr\xC3\xA8me",
       "CAFE     TXT caf\x82 cr\x8Ame         \r\n"},
      {"UTF-8 box characters", "BOX.TXT \xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80 \xC2\xBD",
       "BOX      TXT \xC4\xC5\xC4 \xAB              \r\n"},
      {"UTF-8 without a code-page-437 form",
       "TCPBOOK      \xD0\xA1\xD0\xB5\xD0\xBC\xD0\xB5\xD0\xB9\xD1\x81\xD1\x82\xD0\xB2\xD0\xBE TCP",
       "TCPBOOK      ????????? TCP      \r\n", nullptr, true},
      {"UTF-8 byte-order mark in front", "\xEF\xBB\xBF" "A.TXT x",
       "A        TXT x                  \r\n"},
      {"not UTF-8: kept as code page 437", "A.TXT caf\x82 \xC4\xC4",
       "A        TXT caf\x82 \xC4\xC4            \r\n"},
      {"UTF-8 name above code 95 once in code page 437", "CAF\xC3\x89.TXT x", "", kNeverLookedUp},
      // Lines that give no record.
      {"empty line", "", ""},
      {"blanks only", "     ", ""},
      {"comment", "# the library", ""},
      {"indented comment", "   # the library", ""},
      {"more than 8 characters before the point", "VERYLONGNAME.TXT x", "",
       "more than 8 characters before the point"},
      {"extension over 3", "FOO.TEXT x", "", "extension longer than 3 characters"},
      {"two points", "A.B.C x", "", "more than one point"},
      {"nothing before the point", ".PROFILE x", "", "no name before the point"},
      {"point alone, as a listing's directory entry", ".            <DIR>", "",
       "no name before the point"},
      {"begins with a blank", " FOO.BAS x", "", "begins with a blank"},
      {"begins with -", "-FOO.BAS x", "", kNeverLookedUp},
      {"character above code 95", "FOO~1.TXT x", "", kNeverLookedUp},
      {"upper half of the code page", "CAF\x90.TXT x", "", kNeverLookedUp},
      {"name without a point over 8", "VERYLONGNAME x", "", "name longer than 8 characters"},
      // Folders, as listings show them.
      {"folder in a listing", "GAMES        <DIR>     2024-01-01  12:00", "", kFolder},
      {"folder with an extension in a listing", "OLD      BAK   <DIR>      01-01-90", "", kFolder},
      {"folder, name and <DIR> only", "GAMES <DIR>", "", kFolder},
      {"folder, dotted name", "GAMES.OLD <DIR>", "", kFolder},
      {"<DIR> inside a description is no folder", "DIR.TXT  what <DIR> means",
       "DIR      TXT what <DIR> means   \r\n"},
  };
}

TEST(CatalogueBuilder, BuildsTheRecordOfEachFormOfListLineOrSkipsIt) {
  for (const LineCase& c : lineCases()) {
    SCOPED_TRACE(c.name);
    Build built = build(c.line);
    // Holds one record or none, so the comparison below also catches a record that should not have
    // been made.
    std::vector<std::string> expected;
    if (!c.record.empty()) {
      // Checks the table itself: a miscounted blank in an expected record stops here with its own
      // message and is not mistaken for an error of the builder.
      ASSERT_EQ(c.record.size(), 34u) << "the expected record is no whole record";
      expected.push_back(c.record);
    }
    EXPECT_EQ(built.records, expected);
    // One note for a skipped line or for lost characters, none for a plain record or a line passed
    // over silently.
    ASSERT_EQ(built.notes.size(), c.reason || c.replaced ? 1u : 0u);
    if (c.reason) {
      EXPECT_TRUE(built.notes[0].skipped);
      EXPECT_EQ(built.notes[0].reason, c.reason);
    }
    // Lost characters are a warning: the record stays, and the note is not marked as skipped.
    if (c.replaced) {
      EXPECT_FALSE(built.notes[0].skipped);
    }
  }
}

// Lines under an entry line that continue it, and indented lines that do not.
struct EntryCase {
  const char* name;
  std::string list;
  std::vector<std::string> records;  // whole records
  std::vector<std::pair<int, std::string>> skipped = {};  // line number and reason
  RecordLayout layout = kBuiltIn;
};

// A key field of 58 bytes has room for 45 characters of text after the name, where the built-in
// layout has 19, so joined descriptions can be checked to their end.
constexpr RecordLayout kWide{60, 58};
const std::string kIndent(33, ' ');

// The counterpart of record() for kWide: pads or cuts to 58 bytes and adds CR LF, which makes 60.
std::string wide(const std::string& keyField) {
  return (keyField + std::string(58, ' ')).substr(0, 58) + "\r\n";
}

// An entry with date, time and size takes indented text below it as its description, and that text
// replaces the columns: ZAPPER loses its date, while LONELY, with nothing below it, keeps it.
// After an entry without columns a line must begin with | or + to be joined; "beta" under A.BAS is
// skipped instead. A | or + with nothing after it adds no text.
std::vector<EntryCase> entryCases() {
  // Totals of a listing are skipped and not joined, but the mention of bytes alone does not make a
  // total: "800,000 bytes) fast" is still part of a description. An empty line closes the entry,
  // so indented text after it has nothing to continue. Below a skipped entry each continuation
  // gets a note of its own.
  return {
      {"BBS entry of date, time and size: the continuations are its description",
       "zapper.zip  03/02/1994 11:20 PM  20480 Bytes\r\n" + kIndent + "Zaps stale files\r\n" +
           kIndent + "on old disks\r\n",
       {record("ZAPPER   ZIP Zaps stale files on")}},
      {"the same, wide enough for every continuation",
       "zapper.zip  03/02/1994 11:20 PM  20480 Bytes\r\n" + kIndent + "Zaps stale files  \r\n" +
           kIndent + "on old disks\r\n",
       {wide("ZAPPER   ZIP Zaps stale files on old disks")}, {}, kWide},
      {"BBS entry with an empty | line keeps its columns",
       "A.ZIP  12/15/2010 06:34 PM  9 Bytes\n    |\n", {record("A        ZIP 12/15/2010 06:34 PM")}},
      {"BBS entry without continuation keeps its columns",
       "lonely.zip  01/01/1995 01:00 AM  100 Bytes\r\nnext.zip  01/01/1995 01:00 AM  1 Bytes\r\n",
       {record("LONELY   ZIP 01/01/1995 01:00 AM"), record("NEXT     ZIP 01/01/1995 01:00 AM")}},
      {"entry of columns and text: its text after the columns, continuations joined",
       "GAME.ZIP  12/15/2010 06:34 PM  9000 Bytes  Space game\n       with sound\n",
       {wide("GAME     ZIP Space game with sound")}, {}, kWide},
      {"a description that speaks of bytes is no listing's totals",
       "BIG.ZIP  12/15/2010 06:34 PM  9 Bytes\n     Reads up to\n     800,000 bytes) fast\n",
       {wide("BIG      ZIP Reads up to 800,000 bytes) fast")}, {}, kWide},
      {"| continuation", "TOOLS.ZIP   Disk tools\n           | for the XT\n",
       {record("TOOLS    ZIP Disk tools for the XT")}},
      {"+ continuation", "SORT.ARC  Sorter\n   +  fast\n   +\n", {record("SORT     ARC Sorter fast")}},
      {"indented line under an entry without columns", "A.BAS alpha\n   beta\n",
       {record("A        BAS alpha")}, {{2, "begins with a blank"}}},
      {"| line with no entry above it", "   | orphan\nB.BAS\n", {record("B        BAS")},
       {{1, "begins with a blank"}}},
      {"DOS listing totals", "COMMAND  COM    25307 3-17-87   1:10p\r\n"
                             "        1 File(s)     25307 bytes\r\n"
                             "                      73,351,168 bytes free\r\n",
       {record("COMMAND  COM 25307 3-17-87   1:1")},
       {{2, "a listing's totals"}, {3, "a listing's totals"}}},
      {"mdir totals", "ALERT    BAS       123 2026-12-22  10:00\n"
                      "        2 files                 246 bytes\n"
                      "                          1 454 592 bytes free\n",
       {record("ALERT    BAS 123 2026-12-22  10:00")},
       {{2, "a listing's totals"}, {3, "a listing's totals"}}},
      {"a blank line ends the entry", "A.ZIP  12/15/2010 06:34 PM  9 Bytes\n\n     text\n",
       {record("A        ZIP 12/15/2010 06:34 PM")}, {{3, "begins with a blank"}}},
      {"continuations of a skipped line are skipped with it",
       "VERYLONGNAME.ZIP  12/15/2010 06:34 PM  9000 Bytes\n" + kIndent + "text\n" + kIndent +
           "| more\nB.BAS\n",
       {record("B        BAS")},
       {{1, "more than 8 characters before the point"},
        {2, "continues a skipped line"},
        {3, "continues a skipped line"}}},
  };
}

TEST(CatalogueBuilder, JoinsContinuationLinesToTheirEntry) {
  for (const EntryCase& c : entryCases()) {
    SCOPED_TRACE(c.name);
    Build built = build(c.list, c.layout);
    for (const std::string& expected : c.records) {
      // A case that uses record() where its layout needs wide(), or the other way round, stops
      // here.
      ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.layout.recordLength));
    }
    EXPECT_EQ(built.records, c.records);
    std::vector<std::pair<int, std::string>> skipped;
    for (const ListLineNote& note : built.notes) {
      // Warnings about lost characters are left out; the table lists skipped lines alone.
      if (note.skipped) skipped.emplace_back(note.lineNumber, std::string(note.reason));
    }
    EXPECT_EQ(skipped, c.skipped);
    // Continuations count one by one: the entry VERYLONGNAME.ZIP with two lines below it makes
    // three skipped lines.
    EXPECT_EQ(built.tally.skippedLines, c.skipped.size());
  }
}

// One line read among the entry lines of a list of one layout: its record, or why it gives
// none.
struct ListLayoutCase {
  const char* name;
  const char* list;  // the lines the layout comes from
  std::string line;
  std::string keyField;  // empty: no record
  const char* reason = nullptr;
};

// Name, size, date and text on three lines. With these above it, a line without a size and a date
// is skipped, even one that would pass as a name and a description elsewhere.
constexpr char kFolderIndex[] =
    "2SOUNDS.ARC     12672  05-02-93  Two voices of music\r\n"
    "BLACKJAC.ARC    27776  08-06-90  Cards against the house\r\n"
    "CRAM36.ARC      19576  08-01-90  Snake game\r\n";
// Two entries among title and total lines are enough to set the layout: a line of prose added
// below is measured against name, size and date.
constexpr char kDirListing[] =
    " Volume in drive C is 540_MB\r\n Directory of C:\\WCLUB\r\n\r\n"
    "PXFILE   CPP        12,368 09-21-95   6:46p\r\n"
    "W11CALC  CPP         5,245 10-03-95   5:53p\r\n"
    "       2 file(s)         17,613 bytes\r\n";
// Here the date and time come before the size. The indented descriptions between the entries do
// not keep the layout from being recognised.
constexpr char kBbsList[] =
    "2all.zip  12/15/2010 06:34 PM  11258 Bytes\r\n" "   converts archives\r\n"
    "4decomp.zip  12/15/2010 06:34 PM  8185 Bytes\r\n" "   batch files back\r\n";
// The text begins after 13 characters on each line, also after the short name DNS. That shared
// column is what tells a title from a name without an extension.
constexpr char kDescribed[] =
    "ANIMAL.ARC   Guessing game\nDNS          Name service notes\nLADDER.ARC   Climbing game\n";
// The texts line up here too, after 11 characters, but just because the three names are equally
// long and one blank follows each. This must not count as a column, or "README Read me" would be
// dropped as a title.
constexpr char kDescriptIon[] =
    "ANIMAL.ARC Guessing game\nCRAM36.ARC Snake game\nLANDER.ARC Lunar lander\n";
constexpr char kNoLayout[] =
    "ANIMAL.ARC   Guessing game\nLADDER.ARC   Climbing game\nCRAM36.ARC  19576  08-01-90  Snake\n";

// The folder index and the DIR listing share this reason, since both have the size before the
// date; the BBS case spells out its own order.
constexpr char kNotSizeDate[] = "not in the list's layout (name, size, date)";
// The reason for headings in lists that have no columns to measure a line against. In a list with
// columns the same "path:" line is refused for not being in the layout.
constexpr char kHeading[] = "a heading (column names, a rule, path: or Directory of)";

// In a list with columns the columns decide and not the words: NAME and PATH.COM are files because
// a size and a date follow, while the heading "Name Size Date Description" is skipped. Text after
// the columns takes their place, and a line that ends with them keeps them, as FILEQQ.COM does.
// The texts "1 armed bandit" and "A chess game" must not lose their beginning to a time or its AM.
std::vector<ListLayoutCase> layoutCases() {
  // In the described list the column of the text matters for names without a point: "Games  from
  // the club" has its text at the wrong place and is a title, README with its text in the column
  // is a file. A dotted name such as OTHELLO.COM is kept wherever its text begins, and so is a
  // name with no text at all.
  return {
      // A folder index: name, size, date, description.
      {"index: the text after the columns", kFolderIndex,
       "ANIMAL.ARC      15343  08-01-90  Guess the animal", "ANIMAL   ARC Guess the animal"},
      {"index: a text that begins with a number", kFolderIndex,
       "POKIE4.ARC      10499  09-21-90  1 armed bandit", "POKIE4   ARC 1 armed bandit"},
      {"index: a text that begins with A, no time's AM", kFolderIndex,
       "ZCHESS.COM       8192  08-01-90  A chess game", "ZCHESS   COM A chess game"},
      {"index: nothing after the columns keeps them", kFolderIndex,
       "FILEQQ.COM       8832  11-30-90", "FILEQQ   COM 8832  11-30-90"},
      {"index: column heading", kFolderIndex, "Name          Size  Date      Description", "",
       kNotSizeDate},
      {"index: rule of =", kFolderIndex, "============  =====  ========  ===========", "",
       kNotSizeDate},
      {"index: path line", kFolderIndex, "path: \\beehive\\basic", "", kNotSizeDate},
      {"index: folder title", kFolderIndex, "BASIC  Beehive files", "", kNotSizeDate},
      {"index: title with a slash", kFolderIndex, "SIG/M  user group volumes", "", kNotSizeDate},
      {"index: prose", kFolderIndex, "All files here are public domain.", "", kNotSizeDate},
      {"index: a file called NAME in the layout is kept", kFolderIndex,
       "NAME        2048  03-01-91  Name tags", "NAME         Name tags"},
      {"index: a file called PATH.COM in the layout is kept", kFolderIndex,
       "PATH.COM     512  03-01-91  Search path", "PATH     COM Search path"},
      // A DIR listing: name, extension, size, date, time.
      {"DIR: the columns, nothing following", kDirListing,
       "W11DATE  CPP        14,095 10-03-95   5:41p", "W11DATE  CPP 14,095 10-03-95   5:41p"},
      {"DIR: name without extension", kDirListing, "X                     63 06-11-97  20:31",
       "X            63 06-11-97  20:31"},
      {"DIR: prose", kDirListing, "Sources of the club program", "", kNotSizeDate},
      // A BBS list: name, date, time, size.
      {"BBS: the text after the columns", kBbsList,
       "zapper.zip  03/02/1994 11:20 PM  20480 Bytes  Zaps files", "ZAPPER   ZIP Zaps files"},
      {"BBS: column heading", kBbsList, "Filename      Date       Time     Size", "",
       "not in the list's layout (name, date, time, size)"},
      // A name and a description: headings are no records, every other line is one.
      {"described: column heading", kDescribed, "Name         Description", "", kHeading},
      {"described: heading with Name.Ext", kDescribed, "Filename.Ext  Bytes  Date", "", kHeading},
      {"described: rule of =", kDescribed, "=====================", "", kHeading},
      {"described: rule of -", kDescribed, "-------- ---", "", kHeading},
      {"described: Directory of line", kDescribed, "Directory of C:\\GAMES", "", kHeading},
      {"described: path line", kDescribed, "path: \\beehive\\games", "", kHeading},
      {"described: a line with columns keeps them", kDescribed,
       "OLD.ARC  1234  01-01-90  old things", "OLD      ARC 1234  01-01-90  old thi"},
      {"described: a name alone", kDescribed, "NOTES", "NOTES"},
      {"described: a title, its text out of the column", kDescribed, "Games  from the club", "",
       "a title (its text not in the column of the descriptions)"},
      {"described: prose", kDescribed, "All files here are free.", "",
       "a title (its text not in the column of the descriptions)"},
      {"described: a name without extension in the column", kDescribed,
       "README       Read me first", "README       Read me first"},
      {"described: a dotted name out of the column", kDescribed, "OTHELLO.COM Othello",
       "OTHELLO  COM Othello"},
      {"one blank after each name: no column, no title", kDescriptIon, "README Read me",
       "README       Read me"},
      // No layout shared by most lines: read line by line.
      {"no layout: a line with columns keeps them", kNoLayout, "FOO.ARC  1  01-01-90  x",
       "FOO      ARC 1  01-01-90  x"},
      {"no layout: a column heading is still none", kNoLayout, "Name Size Date", "", kHeading},
  };
}

TEST(CatalogueBuilder, TakesTheEntriesOfTheListsLayoutAndNoHeadings) {
  for (const ListLayoutCase& c : layoutCases()) {
    SCOPED_TRACE(c.name);
    // The line under test goes last, below all the lines that set the layout.
    const std::string list = std::string(c.list) + c.line + "\r\n";
    // The lines above are built once without it, so the test can tell whether the added line gave
    // one more record or none.
    const std::size_t listRecords = build(c.list).records.size();
    // Each line ends in LF, so the number of LFs is the number of the last line, counted from 1:
    // below the three lines of kFolderIndex it is 4.
    const int lineNumber = static_cast<int>(std::count(list.begin(), list.end(), '\n'));
    Build built = build(list);
    std::vector<ListLineNote> ofLine;
    for (const ListLineNote& note : built.notes) {
      // Lines above may have notes of their own, such as the totals of the DIR listing; those are
      // not the concern of the case.
      if (note.lineNumber == lineNumber) ofLine.push_back(note);
    }
    if (c.reason) {
      EXPECT_EQ(built.records.size(), listRecords);
      ASSERT_EQ(ofLine.size(), 1u);
      EXPECT_EQ(ofLine[0].reason, c.reason);
    } else {
      EXPECT_EQ(built.records.size(), listRecords + 1);
      // The records are sorted, so the new one can stand anywhere and is searched for.
      EXPECT_NE(std::find(built.records.begin(), built.records.end(), record(c.keyField)),
                built.records.end())
          << record(c.keyField);
      EXPECT_TRUE(ofLine.empty());
    }
  }
}

TEST(CatalogueBuilder, WarnsOfAContinuationThatLostCharacters) {
  Build built = build("A.ZIP  12/15/2010 06:34 PM  9 Bytes\n  caf\xC3\xA9 \xE2\x9C\x93\n");
  EXPECT_EQ(built.records, std::vector<std::string>{record("A        ZIP caf\x82 ?")});
  ASSERT_EQ(built.notes.size(), 1u);
  EXPECT_EQ(built.notes[0].lineNumber, 2);
  EXPECT_FALSE(built.notes[0].skipped);
}

// The disk that holds the files after their names, their text after it or, without
// descriptions, nothing; names upper-cased are counted.
TEST(CatalogueBuilder, PutsTheTagAfterTheNameAndTheTextAfterTheTag) {
  // Four entries in mixed case, with text on the line, with none, and with text on a continuation
  // line, so the tag is tried with each.
  const std::string list = "alert.bas  QBasic alert\nBoard.BAS\nX.BAS  text\n"
                           "old.zip  12/15/2010 06:34 PM  9 Bytes\n   described\n";
  Build built = build(list, kBuiltIn, "DISK017");
  // The tag takes the place at byte 13 where the text would begin, and the text follows after one
  // blank. For OLD.ZIP the text is the continuation, and its date, time and size are gone as they
  // would be without a tag.
  EXPECT_EQ(built.records,
            (std::vector<std::string>{record("ALERT    BAS DISK017 QBasic alert"),
                                      record("BOARD    BAS DISK017"),
                                      record("OLD      ZIP DISK017 described"),
                                      record("X        BAS DISK017 text")}));
  EXPECT_EQ(built.tally.records, 4u);
  // alert.bas, Board.BAS and old.zip: one lower-case letter in the name is enough to be counted.
  EXPECT_EQ(built.tally.lowerCaseNames, 3u);

  for (const std::optional<std::string>& tag : {std::optional<std::string>("DISK017"),
                                                std::optional<std::string>()}) {
    // With false as the second argument descriptions are left out, those on the entry line as well
    // as those of a continuation, and so are the columns of OLD.ZIP.
    CatalogueBuilder bare(kBuiltIn, false);
    bare.addList(list, tag, [](const ListLineNote&) {});
    // The blank separates the extension from the tag; without a tag record() fills the rest with
    // blanks anyway.
    const std::string after = tag ? " " + *tag : "";
    EXPECT_EQ(std::move(bare).sortedRecords(),
              (std::vector<std::string>{
                  record("ALERT    BAS" + after), record("BOARD    BAS" + after),
                  record("OLD      ZIP" + after), record("X        BAS" + after)}));
  }
}

// Records of all lists sorted together by their key fields, the disk names in them; an empty
// list is a disk with nothing on it.
TEST(CatalogueBuilder, SortsTheRecordsOfAllListsTogether) {
  CatalogueBuilder builder(kBuiltIn);
  auto none = [](const ListLineNote&) {};
  // DISK2 is added before DISK1, so the expected order of the two A.BAS records can come from
  // sorting alone: the names are equal, and the tag, being part of the key field, decides.
  builder.addList("B.BAS\nA.BAS\n", std::string("DISK2"), none);
  EXPECT_EQ(builder.addList("", std::string("DISK3"), none).records, 0u);
  builder.addList("C.BAS\nA.BAS\n", std::string("DISK1"), none);
  // Counts over all lists, 2 + 0 + 2, and is asked before sortedRecords uses up the builder.
  EXPECT_EQ(builder.records(), 4u);
  EXPECT_EQ(std::move(builder).sortedRecords(),
            (std::vector<std::string>{record("A        BAS DISK1"), record("A        BAS DISK2"),
                                      record("B        BAS DISK2"), record("C        BAS DISK1")}));
}

TEST(CatalogueBuilder, NotesKeepTheNumberAndTextOfTheirLineInTheOrderOfTheList) {
  Build built = build(
      "# list\r\nA.BAS\r\nTOOLONGNAME.BAS\r\n\r\nB.BAS \xE2\x9C\x93 done\r\n.X\r\n"
      "# \xE2\x9C\x93 a comment warns of nothing\r\n");
  EXPECT_EQ(built.records.size(), 2u);
  ASSERT_EQ(built.notes.size(), 3u);
  EXPECT_EQ(built.notes[0].lineNumber, 3);
  EXPECT_EQ(built.notes[0].text, "TOOLONGNAME.BAS");
  EXPECT_EQ(built.notes[1].lineNumber, 5);
  // The text of a note is the converted line without its line end, so the lost character already
  // shows as a question mark.
  EXPECT_EQ(built.notes[1].text, "B.BAS ? done");
  EXPECT_FALSE(built.notes[1].skipped);
  EXPECT_EQ(built.notes[2].lineNumber, 6);
  EXPECT_EQ(built.tally.skippedLines, 2u);
}

// A list without end takes no more memory than a catalogue holds: the records past the first
// beyond merv's reach are counted, not kept, over all lists together.
TEST(CatalogueBuilder, KeepsNoMoreRecordsThanMervReachesButCountsThemAll) {
  std::string list;
  // 16385 is one more than half of 32768: the first list fits whole, and the second goes past the
  // limit by two records.
  for (int i = 0; i < 16385; ++i) list += "F" + std::to_string(i) + ".DAT\n";
  CatalogueBuilder builder(kBuiltIn);
  for (int twice = 0; twice < 2; ++twice) {
    // The tally of the second list is complete too, although its last two records are not kept.
    // Its names repeat those of the first list, and repeated names count like any others.
    EXPECT_EQ(builder.addList(list, std::nullopt, [](const ListLineNote&) {}).records, 16385u);
  }
  // The count goes on past the limit, so 32770 is reported while the next line finds 32768 records
  // held.
  EXPECT_EQ(builder.records(), 32770u);
  EXPECT_EQ(std::move(builder).sortedRecords().size(), 32768u);
}

struct LayoutCase {
  RecordLayout layout;
  std::string record;
};

// {40, 32} has 6 bytes left after CR LF, filled with blanks. {33, 32} has a single byte after the
// key field, too few for CR LF, so it becomes a blank. {20, 8} cuts the name field to "COMMAND "
// and goes on with CR LF and 10 blanks. With {12, 12} the key field is the whole record, and {4,
// 0} has no key at all and still gives a record.
TEST(CatalogueBuilder, LaysTheKeyFieldThenCrLfThenBlanksToTheRecordLength) {
  const std::vector<LayoutCase> cases = {
      {{34, 32}, "COMMAND  COM DOS                \r\n"},
      {{40, 32}, "COMMAND  COM DOS                \r\n      "},
      {{33, 32}, "COMMAND  COM DOS                 "},
      {{32, 32}, "COMMAND  COM DOS                "},
      {{20, 8}, "COMMAND \r\n          "},
      {{12, 12}, "COMMAND  COM"},
      {{4, 0}, "\r\n  "},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.layout.recordLength) + "/" +
                 std::to_string(c.layout.keyFieldBytes));
    Build built = build("COMMAND.COM DOS", c.layout);
    // Checked first, because the next line reads element 0.
    ASSERT_EQ(built.records.size(), 1u);
    EXPECT_EQ(built.records[0], c.record);
  }
}

TEST(CatalogueBuilder, SortsByKeyFieldBytesAsUnsignedValues) {
  // 0x81 sorts after "z" unsigned, before it as a signed char; "B" before "a" (no case folding).
  Build built = build("ZED.TXT last\nA.B \x81 upper half\nA.B z lower\nA.B Big\nABC.TXT\r\nA.B\n");
  // The four A.B records are equal up to byte 13 and differ there: blank 20h, B 42h, z 7Ah, 81h.
  // ABC comes after them because its second byte is a letter where theirs is a blank.
  std::vector<std::string> expected = {
      record("A        B"),           record("A        B   Big"),
      record("A        B   z lower"), record("A        B   \x81 upper half"),
      record("ABC      TXT"),         record("ZED      TXT last"),
  };
  EXPECT_EQ(built.records, expected);
}

}  // namespace
}  // namespace merv
