// Building catalogue records from the lines of text lists, and their order.

#include "tools/catalogue_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/record_layout.h"

namespace merv {
namespace {

// Runs text lists through a CatalogueBuilder and compares the sorted records, the notes on lines
// and the tally with what is expected. Most tests go through build(), which gives each list a
// builder of its own; the tests on several lists drive one builder directly, with addList once a
// list and sortedRecords last, since that call takes the builder as an rvalue. Tables of cases
// hold the forms of single lines, the joining of continuation lines and the record layouts. The
// helpers record() and wide() lay out expected records for the two layouts used most.
constexpr RecordLayout kBuiltIn{34, 32};

struct Build {
  std::vector<std::string> records;
  std::vector<ListLineNote> notes;
  ListTally tally;
};

// Without a location the records keep the text of their lines; with one, such as "DISK017", that
// text stands in the record instead. The notes are gathered through the callback while addList
// runs, so they stay in the order in which the builder gives them.
Build build(std::string_view list, RecordLayout layout = kBuiltIn,
            const std::optional<std::string>& location = std::nullopt) {
  Build result;
  CatalogueBuilder builder(layout);
  result.tally = builder.addList(
      list, location, [&result](const ListLineNote& note) { result.notes.push_back(note); });
  // The tally has to be taken before this, because sortedRecords is called on the moved builder,
  // which is not used again.
  result.records = std::move(builder).sortedRecords();
  return result;
}

// A built-in record: the key field padded to 32 bytes, then CR LF.
std::string record(const std::string& keyField) {
  // Adding 32 blanks and then cutting to 32 bytes gives the exact width for any key field: "X
  // BAS" has 12 bytes, grows to 44 and is cut to 32, and CR LF makes it 34. A longer key field is
  // cut without a word, just as the builder is expected to cut it.
  return (keyField + std::string(32, ' ')).substr(0, 32) + "\r\n";
}

// A case with an empty record and no reason stands for a line passed over in silence, such as an
// empty line or a comment: it must give neither a record nor a note.
struct LineCase {
  const char* name;
  std::string line;
  std::string record;            // the whole record of 34 bytes; empty: no record
  const char* reason = nullptr;  // the line is skipped for this reason
  bool replaced = false;         // the record holds "?" for characters code page 437 lacks
};

// Lower-case letters lie above code 95 too, but names are made upper case, so "command.com" gives
// a record. "_" is code 95 itself and stays, while "~" and the bytes of the upper half are
// refused. Descriptions are under no such limit.
constexpr char kNeverLookedUp[] =
    "merv never looks this name up (a leading \"-\" or a character above code 95)";
constexpr char kFolder[] = "a folder (<DIR>)";

// In a built-in record the name fills columns 1 to 8, the extension columns 10 to 12, and the
// description begins in column 14. That leaves 32 - 13 = 19 bytes for the description, which is
// why 40 times "d" comes out as 19.
std::vector<LineCase> lineCases() {
  // The literal after the byte-order mark is split in two because a hex escape takes in every hex
  // digit behind it: written in one piece, the "A" of "A.TXT" would become part of the escape. Any
  // new case with a letter from A to F or a digit behind such an escape needs the same split.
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
    std::vector<std::string> expected;
    if (!c.record.empty()) {
      // This guards the table itself: a miscounted blank in an expected record shows up here and
      // not as a puzzling difference in the builder's output. A failing ASSERT leaves the whole
      // test, so the cases behind it do not run.
      ASSERT_EQ(c.record.size(), 34u) << "the expected record is no whole record";
      expected.push_back(c.record);
    }
    EXPECT_EQ(built.records, expected);
    // The condition reads as (reason or replaced) ? 1 : 0. It has to be an ASSERT, since notes[0]
    // is read below and does not exist when the count is 0.
    ASSERT_EQ(built.notes.size(), c.reason || c.replaced ? 1u : 0u);
    if (c.reason) {
      EXPECT_TRUE(built.notes[0].skipped);
      EXPECT_EQ(built.notes[0].reason, c.reason);
    }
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
  // The cases are aggregates filled in order, so one that names a layout must give the skipped
  // lines first, if only as {}.
  RecordLayout layout = kBuiltIn;
};

// A key field of 58 bytes leaves 45 for the description. "Zaps stale files on old disks" has 29
// characters and fits here, where the built-in 19 bytes end after "on".
constexpr RecordLayout kWide{60, 58};
// The depth of the indent is no condition for joining: other cases continue an entry with 2, 3, 5
// or 7 blanks.
const std::string kIndent(33, ' ');

// The cut matters here as well: the "Space game with" case passes 61 bytes, so the record expected
// ends in "Space game w" at byte 58.
std::string wide(const std::string& keyField) {
  return (keyField + std::string(58, ' ')).substr(0, 58) + "\r\n";
}

// What happens to an indented line depends on the entry above it. If that holds just date, time
// and size, the continuations replace these columns; if text follows the columns, they join on
// behind it. Under an entry without such columns a line needs "|" or "+" in front to continue it.
// Trailing blanks and the mark are dropped, so one blank joins the pieces, and a mark with nothing
// behind it adds nothing.
std::vector<EntryCase> entryCases() {
  // The totals of a listing are indented like continuations, yet they must be skipped with a
  // reason of their own and leave the last entry's text alone. The "800,000 bytes) fast" case is
  // the counterpart: a description that resembles totals is kept.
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
      {"entry of columns and text: continuations join its text",
       "GAME.ZIP  12/15/2010 06:34 PM  9000 Bytes  Space game\n       with sound\n",
       {wide("GAME     ZIP 12/15/2010 06:34 PM  9000 Bytes  Space game with")}, {}, kWide},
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
      // This catches a case whose records were made with the helper for the other layout: record()
      // gives 34 bytes, wide() 60.
      ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.layout.recordLength));
    }
    EXPECT_EQ(built.records, c.records);
    std::vector<std::pair<int, std::string>> skipped;
    for (const ListLineNote& note : built.notes) {
      // Notes that merely warn of replaced characters are left out, so the list can be compared
      // with the skipped lines of the case.
      if (note.skipped) skipped.emplace_back(note.lineNumber, std::string(note.reason));
    }
    EXPECT_EQ(skipped, c.skipped);
    // Continuations that fall with their entry count as skipped lines themselves: the case with
    // the overlong name gives 3, not 1.
    EXPECT_EQ(built.tally.skippedLines, c.skipped.size());
  }
}

TEST(CatalogueBuilder, WarnsOfAContinuationThatLostCharacters) {
  Build built = build("A.ZIP  12/15/2010 06:34 PM  9 Bytes\n  caf\xC3\xA9 \xE2\x9C\x93\n");
  EXPECT_EQ(built.records, std::vector<std::string>{record("A        ZIP caf\x82 ?")});
  ASSERT_EQ(built.notes.size(), 1u);
  EXPECT_EQ(built.notes[0].lineNumber, 2);
  EXPECT_FALSE(built.notes[0].skipped);
}

// The disk that holds the files in place of their text; names upper-cased are counted.
TEST(CatalogueBuilder, PutsTheLocationInPlaceOfTheTextAndCountsLowerCaseNames) {
  // One lower-case letter is enough to count a name, so "Board.BAS" counts beside "alert.bas" and
  // "old.zip", and "X.BAS" does not: 3 of 4. The location also displaces text from a continuation
  // line, which adds no record.
  Build built = build("alert.bas  QBasic alert\nBoard.BAS\nX.BAS  text\n"
                      "old.zip  12/15/2010 06:34 PM  9 Bytes\n   described\n",
                      kBuiltIn, "DISK017");
  EXPECT_EQ(built.records,
            (std::vector<std::string>{record("ALERT    BAS DISK017"), record("BOARD    BAS DISK017"),
                                      record("OLD      ZIP DISK017"), record("X        BAS DISK017")}));
  EXPECT_EQ(built.tally.records, 4u);
  EXPECT_EQ(built.tally.lowerCaseNames, 3u);
}

// Records of all lists sorted together by their key fields, the disk names in them; an empty
// list is a disk with nothing on it.
TEST(CatalogueBuilder, SortsTheRecordsOfAllListsTogether) {
  CatalogueBuilder builder(kBuiltIn);
  auto none = [](const ListLineNote&) {};
  builder.addList("B.BAS\nA.BAS\n", std::string("DISK2"), none);
  // The tally returned belongs to this one call, so it is 0 although two records are already in
  // the builder; namedFiles below adds up over the calls, 2 + 0 + 2 = 4.
  EXPECT_EQ(builder.addList("", std::string("DISK3"), none).records, 0u);
  builder.addList("C.BAS\nA.BAS\n", std::string("DISK1"), none);
  EXPECT_EQ(builder.namedFiles(), 4u);
  // DISK1 was added last but comes first among the two A.BAS records, because the location is part
  // of the key field that is compared.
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
  EXPECT_EQ(built.notes[1].text, "B.BAS ? done");
  EXPECT_FALSE(built.notes[1].skipped);
  EXPECT_EQ(built.notes[2].lineNumber, 6);
  EXPECT_EQ(built.tally.skippedLines, 2u);
}

// A list without end takes no more memory than a catalogue holds: the records past the first
// beyond merv's reach are counted, not kept, over all lists together.
TEST(CatalogueBuilder, KeepsNoMoreRecordsThanMervReachesButCountsThemAll) {
  std::string list;
  // The longest name, F16384, has 6 characters, so no line is skipped for its name and the counts
  // below depend on the limit alone.
  for (int i = 0; i < 16385; ++i) list += "F" + std::to_string(i) + ".DAT\n";
  CatalogueBuilder builder(kBuiltIn);
  // A list of 16385 stays under the limit and twice that passes it, 32770 against 32768, so the
  // limit has to hold over both calls. The second round repeats the names, which shows that equal
  // records are not merged.
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(builder.addList(list, std::nullopt, [](const ListLineNote&) {}).records, 16385u);
  }
  EXPECT_EQ(builder.namedFiles(), 32770u);
  EXPECT_EQ(std::move(builder).sortedRecords().size(), 32768u);
}

struct LayoutCase {
  RecordLayout layout;
  std::string record;
};

TEST(CatalogueBuilder, LaysTheKeyFieldThenCrLfThenBlanksToTheRecordLength) {
  // CR LF is laid down whole or not at all: at 33/32 one byte is left and becomes a blank. At 20/8
  // the key field ends inside the name part, then come CR LF and 10 blanks; at 4/0 there is no key
  // field, and the record is CR LF and 2 blanks.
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
    ASSERT_EQ(built.records.size(), 1u);
    EXPECT_EQ(built.records[0], c.record);
  }
}

TEST(CatalogueBuilder, SortsByKeyFieldBytesAsUnsignedValues) {
  // 0x81 sorts after "z" unsigned, before it as a signed char; "B" before "a" (no case folding).
  Build built = build("ZED.TXT last\nA.B \x81 upper half\nA.B z lower\nA.B Big\nABC.TXT\r\nA.B\n");
  // Key fields are compared with their padding, so the bare A.B comes first: its blanks (0x20)
  // sort before "B" (0x42), "z" (0x7A) and 0x81. For the same reason all A.B records stand before
  // ABC.
  std::vector<std::string> expected = {
      record("A        B"),           record("A        B   Big"),
      record("A        B   z lower"), record("A        B   \x81 upper half"),
      record("ABC      TXT"),         record("ZED      TXT last"),
  };
  EXPECT_EQ(built.records, expected);
}

}  // namespace
}  // namespace merv
