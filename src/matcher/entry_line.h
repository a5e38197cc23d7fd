#pragma once
// The geometry of a report line that shows catalogue entries: the compare line of n
// characters (cut to the line width W), a gap of two blanks, a dot leader of
// nearest(W - n + 1) points, and each entry from column nearest(W + 5).
//
// The three only work together: the line, the gap and the leader end at column
// nearest(W + 1) + 2 whatever n is, and the entry column is nearest(W + 1) + 4, so exactly one
// blank stands before every entry. Each is still worked out, and each failure raised, at the
// step that writes it: the leader's at the leader, the column's at the first entry.

#include <cstddef>
#include <string_view>

namespace merv::entry_line {

inline constexpr std::string_view kGap = "  ";
inline constexpr int kLeaderBeyondWidth = 1;  // the leader has W - n + 1 points
inline constexpr int kEntryColumnBeyondWidth = 5;
inline constexpr int kBlanksBeforeEntry = 1;
static_assert(static_cast<int>(kGap.size()) + kLeaderBeyondWidth + kBlanksBeforeEntry + 1 ==
                  kEntryColumnBeyondWidth,
              "the gap, the leader and the entry column leave one blank before each entry");

// The points of the leader of a line of `lineLength` characters, before rounding.
constexpr double leaderPoints(double lineWidth, std::size_t lineLength) {
  return lineWidth - static_cast<double>(lineLength) + kLeaderBeyondWidth;
}

// The column (counted from 1) of every entry, before rounding.
constexpr double entryColumn(double lineWidth) { return lineWidth + kEntryColumnBeyondWidth; }

}  // namespace merv::entry_line
