#include "tools/catalogue_builder.h"

#include <algorithm>

#include "matcher/compare_file.h"
#include "tools/list_line.h"

namespace merv {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndMark = '\x1A';
}  // namespace

std::vector<std::string> listLines(std::string_view bytes) {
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
  for (std::string& line : listLines(list)) {
    ++lineNumber;
    expandTabs(line);
    ListLine parsed = parseListLine(line);
    if (parsed.kind == ListLine::Kind::Skipped) {
      catalogue.skipped.push_back({lineNumber, std::move(line), parsed.reason});
    } else if (parsed.kind == ListLine::Kind::Entry) {
      catalogue.records.push_back(layOutRecord(parsed.fileKey, parsed.description, layout));
    }
  }
  std::stable_sort(catalogue.records.begin(), catalogue.records.end(),
                   [layout](const std::string& a, const std::string& b) {
                     return keyFieldBefore(a, b, layout);
                   });
  return catalogue;
}

}  // namespace merv
