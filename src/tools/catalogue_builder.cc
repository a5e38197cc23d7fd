#include "tools/catalogue_builder.h"

#include <algorithm>

#include "tools/medium_entries.h"

namespace merv {

ListTally CatalogueBuilder::addList(std::string_view list,
                                    const std::optional<std::string>& location,
                                    const ListLineNotes& notes) {
  const auto limit = static_cast<std::size_t>(layout_.keyFieldBytes);
  return addEntries(
      [&](const ListLineNotes& note, const ListEntrySink& add) {
        readListEntries(list, limit, note, add);
      },
      location, notes);
}

ListTally CatalogueBuilder::addMedium(const MediumDirectory& medium,
                                      const std::optional<std::string>& location,
                                      const ListLineNotes& notes) {
  return addEntries(
      [&](const ListLineNotes& note, const ListEntrySink& add) {
        readMediumEntries(medium, note, add);
      },
      location, notes);
}

ListTally CatalogueBuilder::addEntries(const EntryReader& read,
                                       const std::optional<std::string>& location,
                                       const ListLineNotes& notes) {
  // Records past the first beyond merv's reach are only counted, so that lists without end
  // take no more memory than a catalogue can hold.
  const std::uint64_t mostRecords = maxCatalogueRecords(layout_) + 1;
  ListTally tally;
  auto note = [&](const ListLineNote& line) {
    if (line.skipped) ++tally.skippedLines;
    notes(line);
  };
  auto add = [&](ListEntry&& entry) {
    ++tally.records;
    if (entry.lowerCase) ++tally.lowerCaseNames;
    if (++namedFiles_ > mostRecords) return;
    records_.push_back(
        layOutRecord(entry.fileKey, location ? *location : entry.description, layout_));
  };
  read(note, add);
  return tally;
}

std::vector<std::string> CatalogueBuilder::sortedRecords() && {
  std::stable_sort(
      records_.begin(), records_.end(),
      [this](const std::string& a, const std::string& b) { return keyFieldBefore(a, b, layout_); });
  return std::move(records_);
}

}  // namespace merv
