#pragma once
// Classifying a compare line, and the search key built from its leading characters.

#include <string>
#include <string_view>

namespace merv {

namespace step {
inline constexpr int kBuildKey = 810;
}  // namespace step

enum class LineKind { PassThrough, Lookup };

struct SearchKey {
  std::string text;  // exactly `length` code-page-437 characters
  int length = 0;
};

// Steps 730 to 750: the line is passed through on its first character alone (a blank or "-")
// or because it is empty; nothing of it is scanned.
bool isUnscannedPassThrough(std::string_view line);

// Classifies the expanded line and, for a Lookup, builds its key into `key` (reusing its
// storage). A negative count raises 5, a count too large for a key of that many blanks 14.
LineKind buildSearchKey(std::string_view line, int significantChars, SearchKey& key);

}  // namespace merv
