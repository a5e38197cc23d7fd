#pragma once
// Building a catalogue from a text list: one record a named file, sorted by key field.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/record_layout.h"

namespace merv {

// What the build has to say about one line of the list.
struct ListLineNote {
  int lineNumber = 0;  // counted from 1
  std::string text;    // the line in code page 437, its tabs expanded
  std::string_view reason;
  bool skipped = true;  // else the line gave its record, with "?" for characters code page 437 lacks
};

struct BuiltCatalogue {
  std::vector<std::string> records;  // in ascending order of their key fields
  std::vector<ListLineNote> notes;   // in the order of the list

  std::size_t skippedLines() const;
};

// The lines of a text list: LF, CR LF and CR end a line; 1Ah ends the list; bytes 00h are
// dropped, as merv's own readers drop them; a UTF-8 byte-order mark in front is dropped.
std::vector<std::string> listLines(std::string_view bytes);

// A record for every line that names a file, sorted by key field byte by byte as unsigned
// values, records of equal keys in the order of the list. Lines in UTF-8 are turned into code
// page 437 first.
BuiltCatalogue buildCatalogue(std::string_view list, RecordLayout layout);

}  // namespace merv
