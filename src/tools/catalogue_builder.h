#pragma once
// Building a catalogue from text lists: one record a named file, sorted by key field.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "media/medium_directory.h"
#include "tools/list_entries.h"
#include "tools/record_layout.h"

namespace merv {

// What one list gave.
struct ListTally {
  std::size_t records = 0;         // its entries, each a record
  std::size_t lowerCaseNames = 0;  // entries whose name was upper-cased
  std::size_t skippedLines = 0;
};

class CatalogueBuilder {
 public:
  explicit CatalogueBuilder(RecordLayout layout) : layout_(layout) {}

  // A record for every entry of `list`, with `location` in place of the entry's text when it
  // is given (the disk that holds the file). Lines in UTF-8 are turned into code page 437
  // first. Each note goes to `notes` as its line is read, in the order of the list.
  ListTally addList(std::string_view list, const std::optional<std::string>& location,
                    const ListLineNotes& notes);

  // The same for the files of a medium (a diskette image, a folder), one record a file.
  ListTally addMedium(const MediumDirectory& medium, const std::optional<std::string>& location,
                      const ListLineNotes& notes);

  // The entries of all lists so far, every one of them.
  std::size_t namedFiles() const { return namedFiles_; }

  // The records sorted by key field byte by byte as unsigned values, records of equal keys in
  // the order of the lists. No more than merv reaches in a catalogue of the layout
  // (maxCatalogueRecords), and one more when the lists name more files.
  std::vector<std::string> sortedRecords() &&;

 private:
  // A record for every entry that `read` gives.
  using EntryReader = std::function<void(const ListLineNotes&, const ListEntrySink&)>;
  ListTally addEntries(const EntryReader& read, const std::optional<std::string>& location,
                       const ListLineNotes& notes);

  RecordLayout layout_;
  std::vector<std::string> records_;
  std::size_t namedFiles_ = 0;
};

}  // namespace merv
