#pragma once
// A line passed through that names a file all the same: a name merv did not look up because
// of one cause that, removed alone, would have the line looked up. Its first word must be a
// DOS name (dos_name.h) with a letter in it and an extension, behind a point or in the
// columns of a listing line, so that prose, headings and totals are not taken for one: a
// line indented by one blank is a listing's heading, and a name in lower case holds no
// capital.

#include <cstddef>
#include <optional>
#include <string_view>

namespace merv {

enum class MissCause {
  LowerCase,      // a to z in the name, without -i
  Indented,       // leading blanks (a tab among them)
  Path,           // a "/" or "\" before the name (also when looked up, by a key of no name)
  Alias,          // "~" in the name: a long name's short alias
  HighBytes,      // bytes above 127 in the name
  ByteOrderMark,  // a UTF-8 byte-order mark before the first line
};
inline constexpr std::size_t kMissCauses = 6;

struct MissedName {
  MissCause cause = MissCause::LowerCase;
  std::size_t indentation = 0;  // for Indented: the blanks in front
};

// A "/" or "\" in the text: a path's key, which is no file name even where it is looked up.
inline bool holdsPathSeparator(std::string_view text) {
  for (char c : text) {
    if (c == '/' || c == '\\') return true;
  }
  return false;
}

// The cause for which the passed-through line (as classified, its tabs expanded) names a file
// merv did not look up with `significantChars`, or nothing. `firstLine`: it is the compare
// file's first line; `caseFolded`: a to z already count as A to Z.
std::optional<MissedName> missedName(std::string_view line, int significantChars, bool firstLine,
                                     bool caseFolded);

}  // namespace merv
