/*
 * Tells from a single line which kind of listing it seems to come from, or None. Fixed headings
 * are compared first, then the column shapes of a long ls entry and of a Windows entry, and the
 * first match decides. The shape tests share the digit helpers and keep no state between lines.
 */
#include "matcher/listing_look.h"

#include <cstddef>

namespace merv {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// `count` digits from `at`.
bool digitsAt(std::string_view line, std::size_t at, std::size_t count) {
  // Checked before the loop, so a line that ends too early gives false and is not indexed past its
  // end.
  if (line.size() < at + count) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!isDigit(line[i])) return false;
  }
  return true;
}

// A date of 10 characters at the start: 12/31/2020, 31.12.2020 or 2020-12-31.
bool startsWithDate(std::string_view line) {
  if (line.size() < 10) return false;
  if (digitsAt(line, 0, 4) && line[4] == '-' && digitsAt(line, 5, 2) && line[7] == '-' &&
      digitsAt(line, 8, 2)) {
    return true;
  }
  // The year-first form has failed by here. Both separators must be the same: 12-31-2020 passes,
  // 12/31.2020 does not. Only digits are checked, so 99/99/2020 passes too.
  const char separator = line[2];
  return (separator == '/' || separator == '.' || separator == '-') && digitsAt(line, 0, 2) &&
         line[5] == separator && digitsAt(line, 3, 2) && digitsAt(line, 6, 4);
}

// Windows: the date, two blanks or more, then the time as h:mm or hh:mm without seconds.
bool isWindowsDirLine(std::string_view line) {
  if (!startsWithDate(line)) return false;
  std::size_t at = line.find_first_not_of(' ', 10);
  // The date fills 0 to 9, so a time starting at 11 has one blank before it and is refused.
  if (at == std::string_view::npos || at < 12) return false;
  std::size_t colon = line.find(':', at);
  if (colon == std::string_view::npos || colon - at < 1 || colon - at > 2) return false;
  // With "12/31/2020  9:05", at is 12 and colon 13: one hour digit, two minute digits. A further
  // colon, as in 9:05:33, means seconds and is refused.
  return digitsAt(line, at, colon - at) && digitsAt(line, colon + 1, 2) &&
         (line.size() == colon + 3 || line[colon + 3] != ':');
}

// -rw-r--r--, drwxr-xr-x and the like, a link count behind.
bool isLongLsLine(std::string_view line) {
  constexpr std::string_view kTypes = "-dlcbps";
  constexpr std::string_view kModes = "-rwxsStT";
  if (line.size() < 12 || kTypes.find(line[0]) == std::string_view::npos) return false;
  for (std::size_t i = 1; i < 10; ++i) {
    if (kModes.find(line[i]) == std::string_view::npos) return false;
  }
  // One mark may follow the ten mode characters, which moves the required blank from 10 to 11.
  std::size_t at = line[10] == '.' || line[10] == '+' || line[10] == '@' ? 11 : 10;
  return at < line.size() && line[at] == ' ';
}

}  // namespace

LookAlike lookOfLine(std::string_view line) {
  if (line.starts_with("Directory for ") || line.starts_with(" Volume in drive : ")) {
    return LookAlike::Mdir;
  }
  if (line.starts_with("7-Zip ") || line.starts_with("Listing archive: ") ||
      line.find("   Date      Time    Attr  ") != std::string_view::npos) {
    return LookAlike::SevenZipList;
  }
  if (line.starts_with("Archive:  ") ||
      (line.starts_with("  Length  ") && line.find("Name") != std::string_view::npos)) {
    return LookAlike::UnzipList;
  }
  if (isLongLsLine(line)) return LookAlike::LongLs;
  if (isWindowsDirLine(line)) return LookAlike::WindowsDir;
  return LookAlike::None;
}

}  // namespace merv
