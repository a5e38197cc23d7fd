#include "tools/list_line.h"

#include <algorithm>

#include "bytes/letter_case.h"
#include "matcher/dos_name.h"
#include "matcher/search_key.h"

namespace merv {

namespace {
constexpr char kPoint = '.';
constexpr char kCommentMark = '#';
constexpr std::string_view kFolderMark = "<DIR>";

// One position past the extension, so that merv's extension rules for a count of 12 do not
// cut the layout short.
constexpr int kLayoutScanCount = kFileNameKeyLength + 1;

bool isAllBlanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// Column `from` (counted from 0) to the end, or nothing when the line is shorter.
std::string_view columnsFrom(std::string_view line, std::size_t from) {
  return from < line.size() ? line.substr(from) : std::string_view();
}

// The name and the rest of the line, split by the form the line is in, or the reason it is
// in neither.
struct NameField {
  std::string_view name;  // the characters that merv's key scan reads
  std::string_view rest;  // the description, leading blanks included
  std::string_view problem;
};

NameField unfit(std::string_view problem) { return NameField{{}, {}, problem}; }

NameField dottedName(std::string_view line, std::string_view word) {
  if (std::string_view problem = dosNameProblem(word); !problem.empty()) return unfit(problem);
  return NameField{word, line.substr(word.size()), {}};
}

// A first word without a point: a listing line's name and extension, or else a name
// without an extension followed by its description.
NameField undottedName(std::string_view line, std::string_view word) {
  if (std::string_view problem = dosNameProblem(word); !problem.empty()) return unfit(problem);
  if (!fitsListingLayout(line, word.size())) return NameField{word, line.substr(word.size()), {}};
  return NameField{line.substr(0, kFileNameKeyLength), columnsFrom(line, kFileNameKeyLength), {}};
}

NameField splitName(std::string_view line) {
  std::string_view word = line.substr(0, line.find(' '));
  return word.find(kPoint) != std::string_view::npos ? dottedName(line, word)
                                                     : undottedName(line, word);
}

// A listing shows a folder with "<DIR>" where a file has its size.
bool isFolder(std::string_view rest) {
  std::string_view description = withoutLeadingBlanks(rest);
  return description.substr(0, description.find(' ')) == kFolderMark;
}

ListLine skipped(std::string_view reason) {
  ListLine line;
  line.kind = ListLine::Kind::Skipped;
  line.reason = reason;
  return line;
}
}  // namespace

ListLine parseListLine(std::string_view line) {
  if (isAllBlanks(line) || withoutLeadingBlanks(line).front() == kCommentMark) return {};
  if (line.front() == ' ') return skipped("begins with a blank");
  NameField field = splitName(line);
  if (!field.problem.empty()) return skipped(field.problem);
  if (isFolder(field.rest)) return skipped("a folder (<DIR>)");

  // merv's own key scan lays the name out, so that both forms give the key merv searches for.
  const std::string name = upperCased(field.name);
  SearchKey key;
  if (buildSearchKey(name, kLayoutScanCount, key) == LineKind::PassThrough) {
    return skipped("merv never looks this name up (a leading \"-\" or a character above code 95)");
  }
  ListLine entry;
  entry.kind = ListLine::Kind::Entry;
  entry.fileKey = std::string(key.text.substr(0, kFileNameKeyLength));
  entry.description = withoutLeadingBlanks(field.rest);
  entry.lowerCase = name != field.name;
  return entry;
}

}  // namespace merv
