#include "tools/list_entries.h"

#include <optional>
#include <utility>

#include "bytes/file_name_layout.h"
#include "matcher/compare_file.h"
#include "tools/list_code_page.h"
#include "tools/list_layout.h"
#include "tools/list_line.h"
#include "tools/list_lines.h"
#include "tools/listing_columns.h"

namespace merv {

namespace {

constexpr std::string_view kContinuationMarks = "|+";
constexpr std::string_view kReplacedCharacters =
    "characters without a code-page-437 form written as \"?\"";
constexpr std::string_view kContinuesSkippedLine = "continues a skipped line";
constexpr std::string_view kListingTotals = "a listing's totals";
constexpr std::string_view kHeading = "a heading (column names, a rule, path: or Directory of)";
constexpr std::string_view kTitle = "a title (its text not in the column of the descriptions)";
// The blanks between a name padded to the column of the descriptions and its description.
constexpr std::string_view kPadding = "  ";
// Where the extension stands in a file key, counted from 0.
constexpr std::size_t kExtensionStart = file_name::kExtensionColumn - 1;

std::string_view withoutLeadingBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

void dropTrailingBlanks(std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

// The words of a line behind its first one, where a listing has its columns.
std::string_view afterFirstWord(std::string_view line) {
  std::size_t blank = line.find(' ');
  return blank == std::string_view::npos ? std::string_view() : line.substr(blank);
}

// A line, not indented, that heads the list or a folder of it, whatever else it might be.
bool isHeading(const ListLine& parsed, std::string_view line) {
  return parsed.kind != ListLine::Kind::Ignored && !line.starts_with(' ') && isListHeading(line);
}

// The entry that continuation lines may still add to.
struct OpenEntry {
  std::optional<ListEntry> entry;  // nothing: the entry line was skipped
  bool underColumns = false;       // the entry line carries a date, a time and a size
  bool awaitsDescription = false;  // ... and nothing else: the continuations describe it
};

class EntryReader {
 public:
  EntryReader(std::size_t descriptionLimit, ListShape shape, const ListLineNotes& notes,
              const ListEntrySink& entries)
      : limit_(descriptionLimit), shape_(shape), notes_(notes), entries_(entries) {}

  void read(int lineNumber, Cp437Line line) {
    std::optional<std::string_view> continuation = continuationText(line.text);
    if (continuation) {
      continueEntry(lineNumber, *continuation, line);
      return;
    }
    close();
    ListLine parsed = parseListLine(line.text);
    if (isHeading(parsed, line.text)) {
      open_ = OpenEntry{{}, false, false};
      skip(lineNumber, std::move(line.text),
           columnsLaidOut() ? notInLayout(*shape_.layout) : kHeading);
    } else if (parsed.kind == ListLine::Kind::Skipped) {
      std::string_view reason = isListingTotal(line.text) ? kListingTotals : parsed.reason;
      // A line that names no file may still have its continuations, but one that begins with
      // a blank is no entry line.
      if (!line.text.starts_with(' ')) open_ = OpenEntry{{}, carriesColumns(line.text), false};
      skip(lineNumber, std::move(line.text), reason);
    } else if (parsed.kind == ListLine::Kind::Entry) {
      EntryColumns layout = entryColumns(parsed.description);
      if (std::string_view reason = outOfLayout(parsed, layout.layout, line.text);
          !reason.empty()) {
        open_ = OpenEntry{{}, carriesColumns(line.text), false};
        skip(lineNumber, std::move(line.text), reason);
        return;
      }
      ListingColumns columns = listingColumns(parsed.description);
      // In a list of columns the description is what follows them, where something does.
      std::string description = columnsLaidOut() && !layout.after.empty()
                                    ? std::string(layout.after)
                                    : std::move(parsed.description);
      dropTrailingBlanks(description);
      cut(description);
      open_ =
          OpenEntry{ListEntry{std::move(parsed.fileKey), std::move(description), parsed.lowerCase},
                    columns.all(), columns.allAndNothingElse()};
      if (line.replaced) noteReplaced(lineNumber, std::move(line.text));
    }
  }

  // The last entry is given once the list has no more lines.
  void close() {
    if (open_ && open_->entry) entries_(std::move(*open_->entry));
    open_.reset();
  }

 private:
  // The list's entries share columns behind their names, so lines without them are no entries.
  bool columnsLaidOut() const { return shape_.layout && *shape_.layout != EntryLayout::Described; }

  // Why an entry line is no entry: it lies outside the list's layout of columns, or it is a
  // title over the names and descriptions of a list; empty when it is an entry.
  std::string_view outOfLayout(const ListLine& parsed, EntryLayout layout,
                               std::string_view line) const {
    if (columnsLaidOut()) return layout != *shape_.layout ? notInLayout(*shape_.layout) : "";
    return isTitle(parsed, layout, line) ? kTitle : "";
  }

  // In a list whose descriptions begin in one column, a line of words whose first is no name
  // with an extension and whose text begins elsewhere ("Games  from the club" over
  // "BARSOOM2.ARC Text adventure").
  bool isTitle(const ListLine& parsed, EntryLayout layout, std::string_view line) const {
    if (shape_.layout != EntryLayout::Described || layout != EntryLayout::Described ||
        !shape_.descriptionColumn || parsed.description.empty()) {
      return false;
    }
    bool extension = parsed.fileKey.find_first_not_of(' ', kExtensionStart) != std::string::npos;
    return !extension && line.size() - parsed.description.size() != *shape_.descriptionColumn;
  }

  static bool carriesColumns(std::string_view line) {
    return listingColumns(afterFirstWord(line)).all();
  }

  // The text of a continuation of the open entry, or nothing when the line is none.
  std::optional<std::string_view> continuationText(std::string_view line) const {
    if (!open_ || !line.starts_with(' ')) return std::nullopt;
    std::string_view text = withoutLeadingBlanks(line);
    if (text.empty()) return std::nullopt;
    if (kContinuationMarks.find(text.front()) != std::string_view::npos) {
      return withoutLeadingBlanks(text.substr(1));
    }
    if (open_->underColumns && !isListingTotal(line)) return text;
    return std::nullopt;
  }

  void continueEntry(int lineNumber, std::string_view text, Cp437Line& line) {
    if (!open_->entry) {
      skip(lineNumber, std::move(line.text), kContinuesSkippedLine);
      return;
    }
    std::string& description = open_->entry->description;
    if (!text.empty()) {
      if (open_->awaitsDescription) description.clear();
      open_->awaitsDescription = false;
      if (!description.empty()) description += ' ';
      description += text;
      dropTrailingBlanks(description);
      cut(description);
    }
    if (line.replaced) noteReplaced(lineNumber, std::move(line.text));
  }

  void cut(std::string& description) const {
    if (description.size() > limit_) description.resize(limit_);
  }

  void skip(int lineNumber, std::string text, std::string_view reason) {
    notes_({lineNumber, std::move(text), reason, true});
  }
  void noteReplaced(int lineNumber, std::string text) {
    notes_({lineNumber, std::move(text), kReplacedCharacters, false});
  }

  std::size_t limit_;
  ListShape shape_;  // what most entry lines share
  const ListLineNotes& notes_;
  const ListEntrySink& entries_;
  std::optional<OpenEntry> open_;
};

Cp437Line inCodePage437Expanded(std::string_view listed) {
  Cp437Line line = inCodePage437(listed);
  expandTabs(line.text);
  return line;
}

// Each line of the list in code page 437, its tabs expanded.
template <typename Visit>
void forEachLine(std::string_view list, Visit visit) {
  ListLines lines(list);
  std::string listed;
  while (lines.next(listed)) visit(inCodePage437Expanded(listed));
}

// What most of the list's entry lines share; headings are not counted.
ListShape shapeOf(std::string_view list) {
  ShapeTally tally;
  forEachLine(list, [&tally](const Cp437Line& line) {
    ListLine parsed = parseListLine(line.text);
    if (parsed.kind == ListLine::Kind::Entry && !isHeading(parsed, line.text)) {
      std::optional<std::size_t> column;
      if (!parsed.description.empty()) column = line.text.size() - parsed.description.size();
      bool padded = column && *column >= kPadding.size() &&
                    line.text.substr(*column - kPadding.size(), kPadding.size()) == kPadding;
      tally.count(entryColumns(parsed.description).layout, column, padded);
    }
  });
  return tally.shape();
}

}  // namespace

void readListEntries(std::string_view list, std::size_t descriptionLimit,
                     const ListLineNotes& notes, const ListEntrySink& entries) {
  EntryReader reader(descriptionLimit, shapeOf(list), notes, entries);
  ListLines lines(list);
  std::string listed;
  for (int lineNumber = 1; lines.next(listed); ++lineNumber) {
    reader.read(lineNumber, inCodePage437Expanded(listed));
  }
  reader.close();
}

std::optional<std::string> listVolumeLabel(std::string_view list) {
  std::optional<std::string> label;
  forEachLine(list, [&label](const Cp437Line& line) {
    if (!label) label = volumeLabel(line.text);
  });
  return label;
}

}  // namespace merv
