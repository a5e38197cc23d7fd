/*
 * Feeds small parameter files, held in memory, to readParameterItems and checks the settings that
 * result. A table of named cases gives the bytes, the failure number and the expected settings;
 * one loop runs each case through readFile, which turns a thrown Failure into a number so that
 * good and failing files are checked alike. Two more tests cover items longer than the limit,
 * where the characters cut off must turn up in the next item.
 */
#include "run/parameter_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fakes/memory_file_system.h"
#include "failure/failure.h"

namespace merv {
namespace {

using namespace std::string_literals;

struct ParameterCase {
  std::string name;
  std::string bytes;
  int failure;  // 0 when the file reads without one
  Settings expected;
};

// Builds expected settings; the texts come in file order: catalogue name, report name, opening
// text, closing text.
Settings with(int recordLength, double keyFieldWidth, double lineWidth,
              std::vector<std::string> texts = {}) {
  Settings s;
  s.recordLength = recordLength;
  s.keyFieldWidth = keyFieldWidth;
  s.lineWidth = lineWidth;
  // Pads a shorter list with empty strings, so the four indexes below are valid and a text not
  // given is expected to be empty.
  texts.resize(4);
  s.defaultCatalogueName = texts[0];
  s.defaultReportName = texts[1];
  s.openingText = texts[2];
  s.closingText = texts[3];
  return s;
}

const Settings kBuiltIn = with(34, 32.0, 80.0);

// In the case with NUL bytes the s suffix keeps the length, as a plain literal would end at the
// first NUL. Its pieces are split because \x00 would otherwise take a following 4 or B as a
// further hex digit.
std::vector<ParameterCase> parameterCases() {
  return {
      {"empty file", "", 0, kBuiltIn},
      {"only the end mark", "\x1A", 0, kBuiltIn},
      {"numbers alone", "34,32,80\r\n", 0, with(34, 32, 80)},
      {"data end inside the numbers", "34", kInputPastEnd, kBuiltIn},
      {"only blanks", "   ", kInputPastEnd, kBuiltIn},
      {"empty third item", "34,32,\r\nLIB.DAT\r\n", 0, with(34, 32, 0, {"LIB.DAT"})},
      {"record length rounded half up", "40.5,32,80\r\n", 0, with(41, 32, 80)},
      {"a blank separates two numbers", "34 80,70\r\n", 0, with(34, 80, 70)},
      {"record length out of range", "99999,32,80\r\nLIB.DAT\r\n", kOverflow, kBuiltIn},
      {"number too large for any number", "34,1E40,80\r\n", kOverflow, kBuiltIn},
      {"hexadecimal record length", "&H22,31.5,80\r\n", 0, with(34, 31.5, 80)},
      {"all seven items",
       "34,32,80\r\nA:LIBRARY.DAT\r\nREPORT.TXT\r\nopening\r\nclosing\r\nnever read\r\n", 0,
       with(34, 32, 80, {"A:LIBRARY.DAT", "REPORT.TXT", "opening", "closing"})},
      {"quoted text keeps leading blanks and commas",
       "34,32,80\r\n\"  A:LIB, OLD\"  \r\nREP.TXT\r\n", 0,
       with(34, 32, 80, {"  A:LIB, OLD", "REP.TXT"})},
      {"trailing blanks of a text dropped, inner kept", "34,32,80\r\n  MY LIB.DAT   \r\n", 0,
       with(34, 32, 80, {"MY LIB.DAT"})},
      {"comma ends a text", "34,32,80\r\nLIB.DAT,REP.TXT\r\n", 0,
       with(34, 32, 80, {"LIB.DAT", "REP.TXT"})},
      {"CR without LF ends lines", "34,32,80\rLIB.DAT\rREP.TXT\r", 0,
       with(34, 32, 80, {"LIB.DAT", "REP.TXT"})},
      {"an empty line is an empty item", "34,32,80\r\n\r\nREP.TXT\r\n", 0,
       with(34, 32, 80, {"", "REP.TXT"})},
      {"lone LF ends no item", "34,32,80\nLIB.DAT\n", 0, with(34, 32, 80)},
      {"NUL bytes dropped", "3\x00"s
                            "4,32,8\x00"
                            "0\r\nLI\x00"
                            "B\r\n",
       0, with(34, 32, 80, {"LIB"})},
      {"end mark ends the data", "34,32,80\r\nLIB.DAT\r\n\x1AREP.TXT\r\n", 0,
       with(34, 32, 80, {"LIB.DAT"})},
      {"tabs before a number passed over", "\t34,\t32,80\r\n", 0, with(34, 32, 80)},
      {"unterminated quote runs to the end", "34,32,80\r\n\"LIB,\r\nREP", 0,
       with(34, 32, 80, {"LIB,\r\nREP"})},
  };
}

// The settings come back even after a failure, holding whatever was stored before the throw, so
// the caller can check them as well.
Settings readFile(const std::string& bytes, int& failure) {
  MemoryFileSystem files;
  files.setFile("merv.par", bytes);
  ParameterFile file(files.openForReading("merv.par"));
  Settings settings;
  failure = 0;
  try {
    readParameterItems(file, settings);
  } catch (const Failure& f) {
    failure = f.number();
  }
  return settings;
}

TEST(ParameterFile, ReadsEachItemByTheItemRules) {
  for (const ParameterCase& c : parameterCases()) {
    SCOPED_TRACE(c.name);
    int failure = 0;
    Settings s = readFile(c.bytes, failure);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(s.recordLength, c.expected.recordLength);
    EXPECT_FLOAT_EQ(s.keyFieldWidth, c.expected.keyFieldWidth);
    EXPECT_FLOAT_EQ(s.lineWidth, c.expected.lineWidth);
    EXPECT_EQ(s.defaultCatalogueName, c.expected.defaultCatalogueName);
    EXPECT_EQ(s.defaultReportName, c.expected.defaultReportName);
    EXPECT_EQ(s.openingText, c.expected.openingText);
    EXPECT_EQ(s.closingText, c.expected.closingText);
  }
}

// Of 300 characters, 255 fill the catalogue name and the other 45 become the report name, with no
// separator between them.
TEST(ParameterFile, CutsAnItemAfter255CharactersAndReadsTheRestAsTheNextItem) {
  int failure = 0;
  Settings s = readFile("34,32,80\r\n" + std::string(300, 'A') + "\r\n", failure);
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(s.defaultCatalogueName, std::string(255, 'A'));
  EXPECT_EQ(s.defaultReportName, std::string(45, 'A'));
}

TEST(ParameterFile, QuotedItemIsCutAfter255CharactersToo) {
  int failure = 0;
  Settings s = readFile("34,32,80\r\n\"" + std::string(260, 'B') + "\"\r\n", failure);
  EXPECT_EQ(failure, 0);
  EXPECT_EQ(s.defaultCatalogueName.size(), kMaxItemLength);
  // The cut falls inside the quotes: 260 - 255 leaves five B, and since this rest does not begin
  // with a quote, the closing one is kept as an ordinary character.
  EXPECT_EQ(s.defaultReportName, "BBBBB\"");
}

}  // namespace
}  // namespace merv
