#pragma once
// The texts most runs of the tests are made of: merv.par with the numbers of the example
// library (records of 34 bytes, a key field of 32, a line width of 80), a small catalogue of
// those numbers, and the report lines such a run writes, the heading and the lines of names
// found in the catalogue, and the header of the table of matches.

#include <string>
#include <string_view>
#include <vector>

namespace merv::testing {

// merv.par's first line: record length, key field width, line width.
inline constexpr std::string_view kParameterNumbers = "34,32,80";

// merv.par of those numbers followed by `items` (catalogue, report, opening and closing text
// ...), each on a line of its own with CR LF.
inline std::string parameterFile(const std::vector<std::string>& items = {},
                                 std::string_view numbers = kParameterNumbers) {
  std::string text = std::string(numbers) + "\r\n";
  for (const std::string& item : items) text += item + "\r\n";
  return text;
}

// A catalogue of those numbers: ALERT.BAS with two entries (two disks hold it), BRICKS.BAS
// with one.
inline const std::string kExampleCatalogue =
    "ALERT    BAS QBasic source 98 Q \r\n"
    "ALERT    BAS backup copy, disk B\r\n"
    "BRICKS   BAS wall game          \r\n";

// The heading of a compare file's report in a run of the fixed clock's date, for the
// catalogue LIB.DAT and the report REP.TXT; `significant` as merv writes the number, " 12 ".
inline std::string heading(const std::string& compareFile, const std::string& significant,
                           const std::string& date = "03-05-1986") {
  return "MERV - TRAVEN Library filename compare program -   " + date + "\r\n\r\n"
         "Sorted random filename: LIB.DAT\r\n"
         "      Compare filename: " + compareFile + "\r\n"
         "       Output filename: REP.TXT\r\n"
         " # of significant char: " + significant + "\r\n \r\n";
}

// The column (counted from 0) of the entries on a line width of 80.
inline constexpr std::size_t kEntryColumn = 84;

// A found line on a line width of 80: the line, two blanks, the points, one blank, and the
// entry at column 85.
inline std::string foundLine(const std::string& line, const std::string& entry) {
  std::string out = line + "  " + std::string(81 - line.size(), '.');
  out.resize(kEntryColumn, ' ');
  return out + entry + "\r\n";
}

// A further entry of the same name, on a line of its own at the entry column.
inline std::string furtherEntry(const std::string& entry) {
  return std::string(kEntryColumn, ' ') + entry + "\r\n";
}

// A found line with all its entries.
inline std::string foundLines(const std::string& line, const std::vector<std::string>& entries) {
  std::string text = foundLine(line, entries.at(0));
  for (std::size_t i = 1; i < entries.size(); ++i) text += furtherEntry(entries[i]);
  return text;
}

// The first line of the table of matches (--matches).
inline const std::string kMatchesHeader = "listing\tline\tkey\trecord\tentry\tname\n";

}  // namespace merv::testing
