#pragma once
// What a build says of its lists once they are read: the records each list gave, the lines it
// skipped counted by reason, and a hint where merv would pass lower-case names by.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/catalogue_builder.h"

namespace merv {

// "1 record", "2 records".
std::string counted(std::uint64_t count, std::string_view thing);

class BuildSummary {
 public:
  void countNote(const ListLineNote& note);
  // The line of one list: how many records it gave, and how many of their names were in
  // lower case.
  std::string listLine(std::string_view list, const ListTally& tally);
  // One line a reason, in the order the reasons first came, then the hint when a list held
  // lower-case names.
  std::vector<std::string> closingLines() const;

 private:
  struct ReasonCount {
    std::string_view reason;
    bool skipped;
    std::size_t lines;
  };
  std::vector<ReasonCount> reasons_;
  bool lowerCaseNames_ = false;
};

}  // namespace merv
