// Building catalogue records from the lines of a text list, and their order.

#include "tools/catalogue_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/record_layout.h"

namespace merv {
namespace {

constexpr RecordLayout kBuiltIn{34, 32};

// A built-in record: the key field padded to 32 bytes, then CR LF.
std::string record(const std::string& keyField) {
  return (keyField + std::string(32, ' ')).substr(0, 32) + "\r\n";
}

struct LineCase {
  const char* name;
  std::string line;
  std::string record;            // empty: no record
  const char* reason = nullptr;  // the line is skipped for this reason
};

constexpr char kNeverLookedUp[] =
    "merv never looks this name up (a leading \"-\" or a character above code 95)";
constexpr char kNoListingExtension[] = "no point in the name, and no extension in columns 10 to 12";

std::vector<LineCase> lineCases() {
  return {
      {"dotted name and description", "COMMAND.COM  DOS 3.3 system",
       record("COMMAND  COM DOS 3.3 system")},
      {"listing line, description from column 13", "COMMAND  COM    25307 3-17-87",
       record("COMMAND  COM 25307 3-17-87")},
      {"listing line, full name", "ABCDEFGH TXT notes", record("ABCDEFGH TXT notes")},
      {"dotted 8.3 name", "ABCDEFGH.TXT notes", record("ABCDEFGH TXT notes")},
      {"lower-case dotted name to upper case, description kept", "command.com  dos disk",
       record("COMMAND  COM dos disk")},
      {"lower-case listing line to upper case", "alert    bas  qbasic",
       record("ALERT    BAS qbasic")},
      {"name only", "X.BAS", record("X        BAS")},
      {"name only in listing form", "X        BAS", record("X        BAS")},
      {"no extension, trailing point", "README.   read me", record("README       read me")},
      {"no extension, listing form", "FIDO         reference text R",
       record("FIDO         reference text R")},
      {"no extension, name alone", "DNS", record("DNS")},
      {"short extension", "H!UNPACK.C   unpacker", record("H!UNPACK C   unpacker")},
      {"characters up to code 95 kept", "BAS_LIB.DOC  [ref]^", record("BAS_LIB  DOC [ref]^")},
      {"over-long description cut at the key width", "A.B " + std::string(40, 'd'),
       record("A        B   " + std::string(19, 'd'))},
      {"over-long listing line cut", "COMMAND  COM    25307 3-17-87   1:10p",
       record("COMMAND  COM 25307 3-17-87   1:1")},
      {"tab after the name", "FOO.BAS\tfoo program", record("FOO      BAS foo program")},
      {"CR LF line end", "Y.TXT why\r\n", record("Y        TXT why")},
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
      {"listing name over 8", "VERYLONGNAME x", "", "name longer than 8 characters"},
      {"no point and text in column 9", "README  Read me", "", kNoListingExtension},
      {"no point and extension not in column 10", "README    Read me", "", kNoListingExtension},
      {"no point and extension over 3", "README   TEXT", "", kNoListingExtension},
      {"point inside a listing extension", "FOO      B.S", "", kNoListingExtension},
  };
}

TEST(CatalogueBuilder, BuildsTheRecordOfEachFormOfListLineOrSkipsIt) {
  for (const LineCase& c : lineCases()) {
    SCOPED_TRACE(c.name);
    BuiltCatalogue built = buildCatalogue(c.line, kBuiltIn);
    std::vector<std::string> expected;
    if (!c.record.empty()) expected.push_back(c.record);
    EXPECT_EQ(built.records, expected);
    ASSERT_EQ(built.skipped.size(), c.reason ? 1u : 0u);
    if (c.reason) {
      EXPECT_EQ(built.skipped[0].reason, c.reason);
    }
  }
}

TEST(CatalogueBuilder, SkippedLinesKeepTheirNumberAndText) {
  BuiltCatalogue built =
      buildCatalogue("# list\r\nA.BAS\r\nTOOLONGNAME.BAS\r\n\r\nB.BAS\r\n.X\r\n", kBuiltIn);
  EXPECT_EQ(built.records.size(), 2u);
  ASSERT_EQ(built.skipped.size(), 2u);
  EXPECT_EQ(built.skipped[0].lineNumber, 3);
  EXPECT_EQ(built.skipped[0].text, "TOOLONGNAME.BAS");
  EXPECT_EQ(built.skipped[1].lineNumber, 6);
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
    BuiltCatalogue built = buildCatalogue("COMMAND.COM DOS", c.layout);
    ASSERT_EQ(built.records.size(), 1u);
    EXPECT_EQ(built.records[0], c.record);
  }
}

TEST(CatalogueBuilder, SortsByKeyFieldBytesAsUnsignedValues) {
  // 0x81 sorts after "z" unsigned, before it as a signed char; "B" before "a" (no case folding).
  BuiltCatalogue built = buildCatalogue(
      "ZED.TXT last\nA.B \x81 upper half\nA.B z lower\nA.B Big\nABC.TXT\r\nA.B\n", kBuiltIn);
  std::vector<std::string> expected = {
      record("A        B"),           record("A        B   Big"),
      record("A        B   z lower"), record("A        B   \x81 upper half"),
      record("ABC      TXT"),         record("ZED      TXT last"),
  };
  EXPECT_EQ(built.records, expected);
}

TEST(CatalogueBuilder, ListLinesEndAtLfCrLfOrCrAndTheEndMark) {
  EXPECT_EQ(listLines("A\nB\r\nC\rD"), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(listLines("A\r\n\r\nB\n"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(listLines("A\r\nB\x1A"
                      "C\r\n"),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(listLines(std::string("A\0B\n", 4)), (std::vector<std::string>{"AB"}));
  EXPECT_TRUE(listLines("").empty());
}

}  // namespace
}  // namespace merv
