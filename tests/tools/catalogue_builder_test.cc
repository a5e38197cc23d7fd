// Building catalogue records from the lines of a text list, and their order.

#include "tools/catalogue_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/record_layout.h"

namespace merv {
namespace {

constexpr RecordLayout kBuiltIn{34, 32};

struct Build {
  BuiltCatalogue catalogue;
  std::vector<ListLineNote> notes;
};

Build build(std::string_view list, RecordLayout layout = kBuiltIn) {
  Build result;
  result.catalogue = buildCatalogue(
      list, layout, [&result](const ListLineNote& note) { result.notes.push_back(note); });
  return result;
}

// A built-in record: the key field padded to 32 bytes, then CR LF.
std::string record(const std::string& keyField) {
  return (keyField + std::string(32, ' ')).substr(0, 32) + "\r\n";
}

struct LineCase {
  const char* name;
  std::string line;
  std::string record;            // the whole record of 34 bytes; empty: no record
  const char* reason = nullptr;  // the line is skipped for this reason
  bool replaced = false;         // the record holds "?" for characters code page 437 lacks
};

constexpr char kNeverLookedUp[] =
    "merv never looks this name up (a leading \"-\" or a character above code 95)";
constexpr char kFolder[] = "a folder (<DIR>), not a file";

std::vector<LineCase> lineCases() {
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
      ASSERT_EQ(c.record.size(), 34u) << "the expected record is no whole record";
      expected.push_back(c.record);
    }
    EXPECT_EQ(built.catalogue.records, expected);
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

TEST(CatalogueBuilder, NotesKeepTheNumberAndTextOfTheirLineInTheOrderOfTheList) {
  Build built = build(
      "# list\r\nA.BAS\r\nTOOLONGNAME.BAS\r\n\r\nB.BAS \xE2\x9C\x93 done\r\n.X\r\n"
      "# \xE2\x9C\x93 a comment warns of nothing\r\n");
  EXPECT_EQ(built.catalogue.records.size(), 2u);
  ASSERT_EQ(built.notes.size(), 3u);
  EXPECT_EQ(built.notes[0].lineNumber, 3);
  EXPECT_EQ(built.notes[0].text, "TOOLONGNAME.BAS");
  EXPECT_EQ(built.notes[1].lineNumber, 5);
  EXPECT_EQ(built.notes[1].text, "B.BAS ? done");
  EXPECT_FALSE(built.notes[1].skipped);
  EXPECT_EQ(built.notes[2].lineNumber, 6);
  EXPECT_EQ(built.catalogue.skippedLines, 2u);
}

// A list without end takes no more memory than a catalogue holds: the records past the first
// beyond merv's reach are counted, not kept.
TEST(CatalogueBuilder, KeepsNoMoreRecordsThanMervReachesButCountsThemAll) {
  std::string list;
  for (int i = 0; i < 32770; ++i) list += "F" + std::to_string(i) + ".DAT\n";
  Build built = build(list);
  EXPECT_EQ(built.catalogue.namedFiles, 32770u);
  EXPECT_EQ(built.catalogue.records.size(), 32768u);
}

struct LayoutCase {
  RecordLayout layout;
  std::string record;
};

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
    ASSERT_EQ(built.catalogue.records.size(), 1u);
    EXPECT_EQ(built.catalogue.records[0], c.record);
  }
}

TEST(CatalogueBuilder, SortsByKeyFieldBytesAsUnsignedValues) {
  // 0x81 sorts after "z" unsigned, before it as a signed char; "B" before "a" (no case folding).
  Build built = build("ZED.TXT last\nA.B \x81 upper half\nA.B z lower\nA.B Big\nABC.TXT\r\nA.B\n");
  std::vector<std::string> expected = {
      record("A        B"),           record("A        B   Big"),
      record("A        B   z lower"), record("A        B   \x81 upper half"),
      record("ABC      TXT"),         record("ZED      TXT last"),
  };
  EXPECT_EQ(built.catalogue.records, expected);
}

}  // namespace
}  // namespace merv
