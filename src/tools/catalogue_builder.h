#pragma once
// Building a catalogue from a text list: one record a named file, sorted by key field.

#include <cstddef>
#include <functional>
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
  // True, or the line gave its record, with "?" for the characters code page 437 lacks.
  bool skipped = true;
};

using ListLineNotes = std::function<void(const ListLineNote&)>;

struct BuiltCatalogue {
  // In ascending order of their key fields; no more than merv reaches in a catalogue of the
  // layout (maxCatalogueRecords), and one more when the list names more files.
  std::vector<std::string> records;
  std::size_t namedFiles = 0;  // the lines that name a file, all of them
  std::size_t skippedLines = 0;
};

// A record for every line that names a file, sorted by key field byte by byte as unsigned
// values, records of equal keys in the order of the list. Lines in UTF-8 are turned into code
// page 437 first. Each note goes to `notes` as its line is read, in the order of the list.
BuiltCatalogue buildCatalogue(std::string_view list, RecordLayout layout,
                              const ListLineNotes& notes);

}  // namespace merv
