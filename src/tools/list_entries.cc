#include "tools/list_entries.h"

#include <optional>
#include <utility>

#include "matcher/compare_file.h"
#include "tools/list_code_page.h"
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

// The entry that continuation lines may still add to.
struct OpenEntry {
  std::optional<ListEntry> entry;  // nothing: the entry line was skipped
  bool underColumns = false;       // the entry line carries a date, a time and a size
  bool awaitsDescription = false;  // ... and nothing else: the continuations describe it
};

class EntryReader {
 public:
  EntryReader(std::size_t descriptionLimit, const ListLineNotes& notes,
              const ListEntrySink& entries)
      : limit_(descriptionLimit), notes_(notes), entries_(entries) {}

  void read(int lineNumber, Cp437Line line) {
    std::optional<std::string_view> continuation = continuationText(line.text);
    if (continuation) {
      continueEntry(lineNumber, *continuation, line);
      return;
    }
    close();
    ListLine parsed = parseListLine(line.text);
    if (parsed.kind == ListLine::Kind::Skipped) {
      std::string_view reason = isListingTotal(line.text) ? kListingTotals : parsed.reason;
      // A line that names no file may still have its continuations, but one that begins with
      // a blank is no entry line.
      if (!line.text.starts_with(' ')) open_ = OpenEntry{{}, carriesColumns(line.text), false};
      skip(lineNumber, std::move(line.text), reason);
    } else if (parsed.kind == ListLine::Kind::Entry) {
      ListingColumns columns = listingColumns(parsed.description);
      std::string description = std::move(parsed.description);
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
  const ListLineNotes& notes_;
  const ListEntrySink& entries_;
  std::optional<OpenEntry> open_;
};

}  // namespace

void readListEntries(std::string_view list, std::size_t descriptionLimit,
                     const ListLineNotes& notes, const ListEntrySink& entries) {
  EntryReader reader(descriptionLimit, notes, entries);
  ListLines lines(list);
  std::string listed;
  for (int lineNumber = 1; lines.next(listed); ++lineNumber) {
    Cp437Line line = inCodePage437(listed);
    expandTabs(line.text);
    reader.read(lineNumber, std::move(line));
  }
  reader.close();
}

}  // namespace merv
