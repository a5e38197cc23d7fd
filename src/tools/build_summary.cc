/*
 * Words the outcome of a build as report lines. While the lists are read, countNote groups their
 * notes by reason and listLine puts each tally into a sentence. Both leave state behind that
 * closingLines turns into the final lines, so closingLines belongs after the last list.
 */
#include "tools/build_summary.h"

#include <algorithm>

namespace merv {

namespace {
constexpr std::string_view kLowerCaseHint =
    "merv passes listing lines with lower-case names through unless a scripted run is given "
    "-i (--ignore-case)";
}  // namespace

std::string counted(std::uint64_t count, std::string_view thing) {
  return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

// A skipped line and a kept line with the same reason are counted apart. The entry stores only a
// view of the reason, so its characters must outlive the summary.
void BuildSummary::countNote(const ListLineNote& note) {
  auto known = std::find_if(reasons_.begin(), reasons_.end(), [&note](const ReasonCount& r) {
    return r.reason == note.reason && r.skipped == note.skipped;
  });
  if (known == reasons_.end()) {
    reasons_.push_back({note.reason, note.skipped, 1});
  } else {
    ++known->lines;
  }
}

std::string BuildSummary::listLine(std::string_view list, const ListTally& tally) {
  std::string line = std::string(list) + ": " + counted(tally.records, "record");
  // With 5 records and 2 held the line reads "5 records, 2 of them in the catalogue already"; with
  // 3 of 3 it is reworded to "all 3 records are".
  if (tally.heldAlready != 0 && tally.heldAlready == tally.records) {
    line = std::string(list) +
           (tally.records == 1 ? ": its record is"
                               : ": all " + counted(tally.records, "record") + " are") +
           " in the catalogue already";
  } else if (tally.heldAlready != 0) {
    line += ", " + std::to_string(tally.heldAlready) + " of them in the catalogue already";
  }
  if (tally.lowerCaseNames == 0) return line;
  // Stays set for later lists, so one list with lower-case names is enough for the hint.
  lowerCaseNames_ = true;
  return line + ", " + std::to_string(tally.lowerCaseNames) +
         (tally.lowerCaseNames == 1 ? " name" : " names") + " in lower case made upper case";
}

std::vector<std::string> BuildSummary::closingLines() const {
  std::vector<std::string> lines;
  for (const ReasonCount& count : reasons_) {
    lines.push_back(counted(count.lines, "line") + (count.skipped ? " skipped: " : ": ") +
                    std::string(count.reason));
  }
  if (lowerCaseNames_) lines.emplace_back(kLowerCaseHint);
  return lines;
}

}  // namespace merv
