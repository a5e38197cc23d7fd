#include "tools/list_layout.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "bytes/letter_case.h"
#include "tools/listing_columns.h"

namespace merv {

namespace {

// One column of a layout: whether a line may leave it out, and whether it is a unit that
// stands only behind the column before it ("PM" behind a time, "Bytes" behind a size).
struct Column {
  ColumnWord word;
  bool optional = false;
  bool unit = false;
};

constexpr std::array<Column, 5> kSizeDate = {{{ColumnWord::Size},
                                              {ColumnWord::SizeUnit, true, true},
                                              {ColumnWord::Date},
                                              {ColumnWord::Time, true},
                                              {ColumnWord::Meridiem, true, true}}};
constexpr std::array<Column, 5> kDateTimeSize = {{{ColumnWord::Date},
                                                  {ColumnWord::Time},
                                                  {ColumnWord::Meridiem, true, true},
                                                  {ColumnWord::Size},
                                                  {ColumnWord::SizeUnit, true, true}}};

constexpr std::string_view kRuleCharacters = "-=";
constexpr std::size_t kShortestRule = 2;
constexpr std::string_view kPathWord = "path:";
constexpr std::string_view kDirectoryOf = "directory of ";
constexpr std::string_view kVolumeInDrive = " volume in drive ";
constexpr std::string_view kVolumeIs = " is ";
// The words of a list's column headings; a heading names a file's name among them.
constexpr std::array<std::string_view, 6> kNameColumns = {"name",     "names", "file",
                                                          "filename", "files", "fname"};
constexpr std::array<std::string_view, 17> kOtherColumns = {
    "ext",  "extension", "size",     "bytes",    "length", "date",  "time", "description", "descr",
    "desc", "comment",   "comments", "contents", "title",  "notes", "type", "kb"};

// Whether `text` begins with `word`, letters of either case alike.
bool startsFolded(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && equalIgnoringCase(text.substr(0, word.size()), word);
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(),
                     [word](std::string_view w) { return equalIgnoringCase(word, w); });
}

// The next blank-separated word of `text`, taken off its front; empty at the end.
std::string_view takeWord(std::string_view& text) {
  text = withoutLeadingBlanks(text);
  std::size_t end = std::min(text.find(' '), text.size());
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// What follows `text`'s columns when they are laid out as `layout` says, or nothing.
template <std::size_t N>
std::optional<std::string_view> afterColumns(std::string_view text,
                                             const std::array<Column, N>& layout) {
  std::string_view rest = text;
  std::string_view word = takeWord(rest);
  bool previousTaken = false;
  for (const Column& column : layout) {
    bool taken =
        !word.empty() && columnWord(word) == column.word && (!column.unit || previousTaken);
    if (taken) {
      text = rest;
      word = takeWord(rest);
    } else if (!column.optional) {
      return std::nullopt;
    }
    previousTaken = taken;
  }
  return withoutLeadingBlanks(text);
}

bool isRule(std::string_view line) {
  if (line.empty() || kRuleCharacters.find(line.front()) == std::string_view::npos) return false;
  return std::count_if(line.begin(), line.end(),
                       [](char c) { return kRuleCharacters.find(c) != std::string_view::npos; }) >=
             static_cast<std::ptrdiff_t>(kShortestRule) &&
         line.find_first_not_of(" -=") == std::string_view::npos;
}

// Every word a column's name, one of them the file's name, at least two of them: "Name Size
// Date Description", "Filename.Ext  Bytes  Date".
bool isColumnHeading(std::string_view line) {
  std::size_t words = 0;
  bool namesTheFile = false;
  std::string_view rest = line;
  for (std::string_view word = takeWord(rest); !word.empty(); word = takeWord(rest)) {
    if (word.ends_with(':')) word.remove_suffix(1);
    for (std::string_view part = word; !part.empty();) {
      std::size_t end = std::min(part.find_first_of("./"), part.size());
      std::string_view name = part.substr(0, end);
      part.remove_prefix(std::min(end + 1, part.size()));
      if (isOneOf(name, kNameColumns)) {
        namesTheFile = true;
      } else if (!isOneOf(name, kOtherColumns)) {
        return false;
      }
    }
    ++words;
  }
  return words >= 2 && namesTheFile;
}

bool isFolderHeading(std::string_view line) {
  return startsFolded(line, kPathWord) || startsFolded(line, kDirectoryOf);
}

}  // namespace

EntryColumns entryColumns(std::string_view text) {
  if (std::optional<std::string_view> after = afterColumns(text, kSizeDate)) {
    return {EntryLayout::SizeDate, *after};
  }
  if (std::optional<std::string_view> after = afterColumns(text, kDateTimeSize)) {
    return {EntryLayout::DateTimeSize, *after};
  }
  return {EntryLayout::Described, withoutLeadingBlanks(text)};
}

std::string_view notInLayout(EntryLayout layout) {
  switch (layout) {
    case EntryLayout::SizeDate: return "not in the list's layout (name, size, date)";
    case EntryLayout::DateTimeSize: return "not in the list's layout (name, date, time, size)";
    case EntryLayout::Described: break;
  }
  return "not in the list's layout (name, description)";
}

bool isListHeading(std::string_view line) {
  return isRule(line) || isFolderHeading(line) || isColumnHeading(line);
}

std::optional<std::string> volumeLabel(std::string_view line) {
  if (!startsFolded(line, kVolumeInDrive)) return std::nullopt;
  std::size_t is = upperCased(line).find(upperCased(kVolumeIs), kVolumeInDrive.size());
  if (is == std::string::npos) return std::nullopt;
  std::string_view label = withoutLeadingBlanks(line.substr(is + kVolumeIs.size()));
  label = label.substr(0, label.find_last_not_of(' ') + 1);
  if (label.empty()) return std::nullopt;
  return std::string(label);
}

// Only padded names show a column: names of one length followed by one blank (DESCRIPT.ION)
// would show one by chance.
void ShapeTally::count(EntryLayout layout, std::optional<std::size_t> descriptionColumn,
                       bool padded) {
  ++counts_[static_cast<std::size_t>(layout)];
  ++lines_;
  if (layout == EntryLayout::Described && descriptionColumn) {
    if (padded) ++columns_[*descriptionColumn];
    ++described_;
  }
}

ListShape ShapeTally::shape() const {
  ListShape shape;
  for (std::size_t layout = 0; layout < counts_.size(); ++layout) {
    if (2 * counts_[layout] > lines_) shape.layout = static_cast<EntryLayout>(layout);
  }
  for (const auto& [column, lines] : columns_) {
    if (2 * lines > described_) shape.descriptionColumn = column;
  }
  return shape;
}

}  // namespace merv
