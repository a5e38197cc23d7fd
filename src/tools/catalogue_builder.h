#pragma once
// Building a catalogue from text lists: one record a named file, sorted by key field; or
// adding the records of lists to the records of a catalogue.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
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
  std::size_t heldAlready = 0;  // records that the catalogue holds already, not added again
};

class CatalogueBuilder {
 public:
  // Records without descriptions hold the name and the tag alone.
  explicit CatalogueBuilder(RecordLayout layout, bool withDescriptions = true)
      : layout_(layout), withDescriptions_(withDescriptions) {}

  // The records of the catalogue that the lists are added to, in its order. A record of a list
  // that is byte for byte one of them is not added again.
  void addToCatalogue(std::vector<std::string> records);

  // A record for every entry of `list`: the name, then `tag` where it is given (the disk that
  // holds the file), then the entry's text. Lines in UTF-8 are turned into code page 437
  // first. Each note goes to `notes` as its line is read, in the order of the list.
  ListTally addList(std::string_view list, const std::optional<std::string>& tag,
                    const ListLineNotes& notes);

  // The same for the files of a medium (a diskette image, a folder), one record a file.
  ListTally addMedium(const MediumDirectory& medium, const std::optional<std::string>& tag,
                      const ListLineNotes& notes);

  // The records of the catalogue and those added from the lists, every one of them.
  std::size_t records() const { return held_.size() + added_; }
  // The records added from the lists.
  std::size_t addedRecords() const { return added_; }

  // The records sorted by key field byte by byte as unsigned values; records of equal keys
  // stand as the catalogue held them, then in the order of the lists. No more than merv
  // reaches in a catalogue of the layout (maxCatalogueRecords), and one more when there are
  // more.
  std::vector<std::string> sortedRecords() &&;

 private:
  // A record for every entry that `read` gives.
  using EntryReader = std::function<void(const ListLineNotes&, const ListEntrySink&)>;
  ListTally addEntries(const EntryReader& read, const std::optional<std::string>& tag,
                       const ListLineNotes& notes);
  std::string recordText(const std::optional<std::string>& tag, std::string_view description) const;

  RecordLayout layout_;
  bool withDescriptions_;
  std::vector<std::string> held_;
  std::unordered_set<std::string> heldSet_;
  std::vector<std::string> records_;
  std::size_t added_ = 0;
};

}  // namespace merv
