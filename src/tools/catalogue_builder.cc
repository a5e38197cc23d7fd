/*
 * Collects records from lists and media and joins them to those of an existing catalogue. addList
 * and addMedium differ only in the reader they hand to addEntries, which lays out each entry,
 * drops what the catalogue holds and counts the rest. addToCatalogue has to come before the lists,
 * because held records are looked up as each entry arrives. sortedRecords comes last, since it
 * moves the records out.
 */
#include "tools/catalogue_builder.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "tools/medium_entries.h"

namespace merv {

void CatalogueBuilder::addToCatalogue(std::vector<std::string> records) {
  held_ = std::move(records);
  // The set holds copies for lookup, while held_ keeps the catalogue's order for the merge.
  heldSet_.insert(held_.begin(), held_.end());
}

std::string CatalogueBuilder::recordText(const std::optional<std::string>& tag,
                                         std::string_view description) const {
  // Tag "DISK1" with description "Notes" gives "DISK1 Notes"; with descriptions off it gives
  // "DISK1", without a trailing blank.
  if (!withDescriptions_) description = {};
  if (!tag) return std::string(description);
  return description.empty() ? *tag : *tag + ' ' + std::string(description);
}

ListTally CatalogueBuilder::addList(std::string_view list, const std::optional<std::string>& tag,
                                    const ListLineNotes& notes) {
  const auto limit = static_cast<std::size_t>(layout_.keyFieldBytes);
  return addEntries(
      [&](const ListLineNotes& note, const ListEntrySink& add) {
        readListEntries(list, limit, note, add);
      },
      tag, notes);
}

ListTally CatalogueBuilder::addMedium(const MediumDirectory& medium,
                                      const std::optional<std::string>& tag,
                                      const ListLineNotes& notes) {
  return addEntries(
      [&](const ListLineNotes& note, const ListEntrySink& add) {
        readMediumEntries(medium, note, add);
      },
      tag, notes);
}

ListTally CatalogueBuilder::addEntries(const EntryReader& read,
                                       const std::optional<std::string>& tag,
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
    std::string record = layOutRecord(entry.fileKey, recordText(tag, entry.description), layout_);
    // The whole laid-out record is compared, so the same name with another text is still added.
    // Only the catalogue's records are searched: equal entries within the lists are all kept.
    if (heldSet_.contains(record)) {
      ++tally.heldAlready;
      return;
    }
    ++added_;
    // added_ goes on counting after storing stops, so records() tells the true total. With a reach
    // of 100 and 98 records held, three more are stored and a fourth is only counted.
    if (records() <= mostRecords) records_.push_back(std::move(record));
  };
  read(note, add);
  return tally;
}

std::vector<std::string> CatalogueBuilder::sortedRecords() && {
  auto before = [this](const std::string& a, const std::string& b) {
    return keyFieldBefore(a, b, layout_);
  };
  std::stable_sort(records_.begin(), records_.end(), before);
  if (held_.empty()) return std::move(records_);
  std::vector<std::string> merged;
  merged.reserve(held_.size() + records_.size());
  // On equal keys the merge takes from the first range, which puts held records in front of new
  // ones. It needs held_ sorted by this same order already.
  std::merge(std::make_move_iterator(held_.begin()), std::make_move_iterator(held_.end()),
             std::make_move_iterator(records_.begin()), std::make_move_iterator(records_.end()),
             std::back_inserter(merged), before);
  return merged;
}

}  // namespace merv
