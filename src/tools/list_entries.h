#pragma once
// The entries of a file list: each line that names a file, together with the continuation
// lines that BBS file lists put under it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace merv {

// What the reading has to say about one line of the list.
struct ListLineNote {
  int lineNumber = 0;  // counted from 1
  std::string text;    // the line in code page 437, its tabs expanded
  std::string_view reason;
  // True, or the line gave its entry, with "?" for the characters code page 437 lacks.
  bool skipped = true;
};

using ListLineNotes = std::function<void(const ListLineNote&)>;

struct ListEntry {
  std::string fileKey;      // the upper-cased name in the catalogue's key layout
  std::string description;  // the entry line's text and its continuations, cut to the limit
  bool lowerCase = false;   // the name held lower-case letters
};

using ListEntrySink = std::function<void(ListEntry&&)>;

// Reads `list` line by line (its line ends, end mark and code page as ListLines and
// inCodePage437 take them, tabs expanded) and gives each entry to `entries`, in the order of
// the list, and each note to `notes` as its line is read.
//
// A continuation line begins with blanks, then "|" or "+" and its text; or, under an entry line
// that carries a date, a time and a size behind its name, any text after the blanks but a
// listing's totals. Continuations join the entry's text with one blank; where the entry line
// holds nothing but the date, the time and the size, the continuations are its description.
// The continuations of a skipped line are skipped with it.
//
// Where more than half of the entry lines share columns behind their names (a size and a date,
// or a date, a time and a size), only the lines in that layout are entries, and an entry's text
// is what follows the columns, or the columns where nothing does. Headings (column names,
// rules, path: and Directory of lines) are never entries.
void readListEntries(std::string_view list, std::size_t descriptionLimit,
                     const ListLineNotes& notes, const ListEntrySink& entries);

// The label of the first " Volume in drive A is LABEL" line of `list`, or nothing.
std::optional<std::string> listVolumeLabel(std::string_view list);

}  // namespace merv
