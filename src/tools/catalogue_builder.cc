#include "tools/catalogue_builder.h"

#include <algorithm>

#include "matcher/compare_file.h"
#include "tools/list_code_page.h"
#include "tools/list_line.h"

namespace merv {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndMark = '\x1A';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacedCharacters =
    "characters without a code-page-437 form written as \"?\"";
}  // namespace

std::size_t BuiltCatalogue::skippedLines() const {
  return static_cast<std::size_t>(
      std::count_if(notes.begin(), notes.end(), [](const ListLineNote& note) { return note.skipped; }));
}

std::vector<std::string> listLines(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  bytes = bytes.substr(0, bytes.find(kEndMark));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == kCarriageReturn || c == kLineFeed) {
      if (c == kCarriageReturn && i + 1 < bytes.size() && bytes[i + 1] == kLineFeed) ++i;
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\0') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

BuiltCatalogue buildCatalogue(std::string_view list, RecordLayout layout) {
  BuiltCatalogue catalogue;
  int lineNumber = 0;
  for (const std::string& listed : listLines(list)) {
    ++lineNumber;
    Cp437Line line = inCodePage437(listed);
    expandTabs(line.text);
    ListLine parsed = parseListLine(line.text);
    if (parsed.kind == ListLine::Kind::Skipped) {
      catalogue.notes.push_back({lineNumber, std::move(line.text), parsed.reason, true});
    } else if (parsed.kind == ListLine::Kind::Entry) {
      catalogue.records.push_back(layOutRecord(parsed.fileKey, parsed.description, layout));
      if (line.replaced) {
        catalogue.notes.push_back({lineNumber, std::move(line.text), kReplacedCharacters, false});
      }
    }
  }
  std::stable_sort(catalogue.records.begin(), catalogue.records.end(),
                   [layout](const std::string& a, const std::string& b) {
                     return keyFieldBefore(a, b, layout);
                   });
  return catalogue;
}

}  // namespace merv
