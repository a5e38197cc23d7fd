#pragma once
// The audit of the other direction (--unseen): the catalogue records that no name looked up
// in the run matched. It hears of every entry the matcher writes, and at the stop gives the
// records it never heard of, in catalogue order, as a table in the form of the table of
// matches: UTF-8, tab-separated, an LF after every row, the header `record entry name`.
// Every record that begins within the catalogue file is listed, so the part record at its end
// too, which is compared like any other.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "matcher/match_listener.h"

namespace merv {

class UnseenRecords final : public MatchListener {
 public:
  void entryWritten(std::uint64_t line, std::string_view key, int record,
                    std::string_view entry) override;
  void notFound(std::uint64_t, std::string_view) override {}

  // The table of the records never written as an entry; raises the failure of a fetch.
  std::string table(Catalogue& catalogue) const;

 private:
  std::vector<bool> seen_;  // by record number
};

}  // namespace merv
