#pragma once
// Classifying a compare line, and the search key built from its leading characters.

#include <optional>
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
inline bool isUnscannedPassThrough(std::string_view line) {
  return line.empty() || line.front() == ' ' || line.front() == '-';
}

// Classifies the expanded line and, for a Lookup, builds its key into `key` (reusing its
// storage). A negative count raises 5, a count too large for a key of that many blanks 14.
LineKind buildSearchKey(std::string_view line, int significantChars, SearchKey& key);

// The same key without a copy, for a Lookup: a view of the line's first characters where they
// are the key, as in most lines, else of `key.text`, built there. Valid while both are.
std::optional<std::string_view> searchKeyOf(std::string_view line, int significantChars,
                                            SearchKey& key);
// The key of a line that begins with it, as searchKeyOf gives it (the line begins with
// `significantChars` key characters, none of them a point); none for any other line.
std::optional<std::string_view> plainSearchKey(std::string_view line, int significantChars);

}  // namespace merv
