#include "tools/catalogue_builder.h"

#include <algorithm>

#include "matcher/compare_file.h"
#include "tools/list_code_page.h"
#include "tools/list_line.h"
#include "tools/list_lines.h"

namespace merv {

namespace {
constexpr std::string_view kReplacedCharacters =
    "characters without a code-page-437 form written as \"?\"";
}  // namespace

BuiltCatalogue buildCatalogue(std::string_view list, RecordLayout layout,
                              const ListLineNotes& notes) {
  // Records past the first beyond merv's reach are only counted, so that a list without end
  // takes no more memory than a catalogue can hold.
  const std::uint64_t mostRecords = maxCatalogueRecords(layout) + 1;
  BuiltCatalogue catalogue;
  ListLines lines(list);
  std::string listed;
  for (int lineNumber = 1; lines.next(listed); ++lineNumber) {
    Cp437Line line = inCodePage437(listed);
    expandTabs(line.text);
    ListLine parsed = parseListLine(line.text);
    if (parsed.kind == ListLine::Kind::Skipped) {
      ++catalogue.skippedLines;
      notes({lineNumber, std::move(line.text), parsed.reason, true});
    } else if (parsed.kind == ListLine::Kind::Entry) {
      if (++catalogue.namedFiles <= mostRecords) {
        catalogue.records.push_back(layOutRecord(parsed.fileKey, parsed.description, layout));
      }
      if (line.replaced) notes({lineNumber, std::move(line.text), kReplacedCharacters, false});
    }
  }
  std::stable_sort(catalogue.records.begin(), catalogue.records.end(),
                   [layout](const std::string& a, const std::string& b) {
                     return keyFieldBefore(a, b, layout);
                   });
  return catalogue;
}

}  // namespace merv
