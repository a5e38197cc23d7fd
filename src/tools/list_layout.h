#pragma once
// The layout that the entry lines of a file list share (the columns behind each file's name),
// and the lines that head a list or its folders, which are never entries.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace merv {

enum class EntryLayout {
  Described,     // a name, then a description or nothing
  SizeDate,      // a directory listing or a folder index: size, date, perhaps a time
  DateTimeSize,  // a BBS file list: date, time, size
};

struct EntryColumns {
  EntryLayout layout = EntryLayout::Described;
  // What follows the columns, its leading blanks dropped; the whole text when the layout is
  // Described.
  std::string_view after;
};

// The layout of an entry line from the text behind its name.
EntryColumns entryColumns(std::string_view text);

// Why a line is skipped that is not in the list's layout: "not in the list's layout (name,
// size, date)".
std::string_view notInLayout(EntryLayout layout);

// A line (not indented) that heads a list or one of its folders: one that names columns
// ("Name  Size  Date  Description"), a rule of "-" or "=", a "path:" line, a "Directory of"
// line.
bool isListHeading(std::string_view line);

// The label that a directory listing's " Volume in drive A is LABEL" line gives, or nothing
// when the line is none or says the volume has no label.
std::optional<std::string> volumeLabel(std::string_view line);

// What more than half of a list's entry lines share: their layout and, in a list of names
// and descriptions, the column in which the descriptions begin (counted from 0) behind names
// padded with blanks to reach it.
struct ListShape {
  std::optional<EntryLayout> layout;
  std::optional<std::size_t> descriptionColumn;
};

// The shape of a list, from a count of all its entry lines.
class ShapeTally {
 public:
  // An entry line of the layout, its description beginning in that column where it has one,
  // behind two blanks or more where `padded`.
  void count(EntryLayout layout, std::optional<std::size_t> descriptionColumn, bool padded);
  ListShape shape() const;

 private:
  std::array<std::size_t, 3> counts_{};
  std::size_t lines_ = 0;
  std::unordered_map<std::size_t, std::size_t> columns_;  // of described lines
  std::size_t described_ = 0;
};

}  // namespace merv
