/*
 * Marks the number of each record written as an entry, then walks the catalogue and lists the
 * unmarked ones.
 */
#include "run/unseen_records.h"

#include "matcher/search_key.h"
#include "run/match_table.h"

namespace merv {

namespace {
constexpr std::string_view kHeader = "record\tentry\tname\n";
}  // namespace

void UnseenRecords::entryWritten(std::uint64_t, std::string_view, int record, std::string_view) {
  const auto index = static_cast<std::size_t>(record);
  // Grows only to the highest number heard of; a record written twice is simply marked again.
  if (index >= seen_.size()) seen_.resize(index + 1);
  seen_[index] = true;
}

std::string UnseenRecords::table(Catalogue& catalogue) const {
  std::string rows(kHeader);
  const auto recordSize = static_cast<std::uint64_t>(catalogue.recordSize());
  if (recordSize == 0) return rows;
  // Rounds up to take in a part record: 100 bytes in records of 34 give 133 / 34 = 3.
  const std::uint64_t records = (catalogue.fileLength() + recordSize - 1) / recordSize;
  for (std::uint64_t record = 1; record <= records; ++record) {
    // The size test comes first, because records beyond the highest one marked have no element in
    // seen_.
    if (record < seen_.size() && seen_[record]) continue;
    const std::string_view key =
        catalogue.fetchKeyPrefix(static_cast<int>(record), catalogue.keyFieldBytes());
    rows += std::to_string(record);
    rows += '\t';
    rows += tableField(key);
    rows += '\t';
    rows += nameField(key.substr(0, kListingKeyLength));
    rows += '\n';
  }
  return rows;
}

}  // namespace merv
