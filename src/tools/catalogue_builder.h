#pragma once
// Building a catalogue from a text list: one record a named file, sorted by key field.

#include <string>
#include <string_view>
#include <vector>

#include "tools/record_layout.h"

namespace merv {

struct SkippedLine {
  int lineNumber = 0;  // counted from 1
  std::string text;
  std::string_view reason;
};

struct BuiltCatalogue {
  std::vector<std::string> records;  // in ascending order of their key fields
  std::vector<SkippedLine> skipped;
};

// The lines of a text list: LF, CR LF and CR end a line; 1Ah ends the list; bytes 00h are
// dropped, as merv's own readers drop them.
std::vector<std::string> listLines(std::string_view bytes);

// A record for every line that names a file, sorted by key field byte by byte as unsigned
// values, records of equal keys in the order of the list.
BuiltCatalogue buildCatalogue(std::string_view list, RecordLayout layout);

}  // namespace merv
