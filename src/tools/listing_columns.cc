/*
 * Recognises dates, times and sizes by their written form alone, one blank-separated word at a
 * time. columnWord tries the forms on a word, listingColumns collects the results for the text
 * behind a name, and isListingTotal uses the size form with its own word list to spot a listing's
 * closing counts. Values are not checked against a calendar or a clock, so 99-99-99 passes as a
 * date.
 */
#include "tools/listing_columns.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "bytes/letter_case.h"

namespace merv {

namespace {

constexpr std::string_view kDateSeparators = "-/.";
constexpr std::size_t kYearDigits = 4;
constexpr std::size_t kMostHourDigits = 2;
constexpr std::size_t kMinuteDigits = 2;
constexpr std::string_view kGroupSeparators = ",.";
constexpr std::array<std::string_view, 6> kMeridiems = {"a", "p", "am", "pm", "a.m.", "p.m."};
constexpr std::array<std::string_view, 2> kSizeUnits = {"bytes", "byte"};
constexpr std::array<std::string_view, 9> kTotalWords = {
    "file(s)", "files", "file", "dir(s)", "dirs", "dir", "bytes", "byte", "free"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Empty text is refused explicitly, because all_of is true for an empty range and an empty word
// would otherwise pass as a size.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// The length of the digits in front: 0 when the text begins with something else, its full size
// when it holds digits alone.
std::string_view::size_type digitRun(std::string_view text) {
  return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), isDigit) -
                                  text.begin());
}

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(),
                     [word](std::string_view w) { return equalIgnoringCase(word, w); });
}

// Only the blank separates words, and runs of blanks give no empty words. The views point into
// `text`.
std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  while (true) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return words;
    text.remove_prefix(start);
    std::size_t end = std::min(text.find(' '), text.size());
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

bool isDatePart(std::string_view part, std::size_t fewest, std::size_t most) {
  return allDigits(part) && part.size() >= fewest && part.size() <= most;
}

// Day, month and year (or month, day and year) with one separator between them, the same one
// twice; or year, month and day. A year has two digits or four.
bool isDate(std::string_view word) {
  std::size_t first = digitRun(word);
  // The test against word.size() comes before word[first] is read, since a word of digits alone
  // has no character there.
  if (first == 0 || first >= word.size() ||
      kDateSeparators.find(word[first]) == std::string_view::npos) {
    return false;
  }
  const char separator = word[first];
  // Looking for the same separator again is what refuses 12-15/2010. In 3-17-87 it is found at 4,
  // giving 3, 17 and 87. A third separator would stay in the tail, which then is not all digits.
  std::size_t second = word.find(separator, first + 1);
  if (second == std::string_view::npos) return false;
  std::string_view head = word.substr(0, first);
  std::string_view middle = word.substr(first + 1, second - first - 1);
  std::string_view tail = word.substr(second + 1);
  if (!isDatePart(middle, 1, 2)) return false;
  bool yearLast = isDatePart(head, 1, 2) &&
                  (isDatePart(tail, 2, 2) || isDatePart(tail, kYearDigits, kYearDigits));
  bool yearFirst = isDatePart(head, kYearDigits, kYearDigits) && isDatePart(tail, 1, 2);
  return yearLast || yearFirst;
}

// Hours and minutes, perhaps seconds, perhaps "a" or "p" (DOS's 1:10p) or AM right behind.
bool isTime(std::string_view word) {
  std::size_t hours = digitRun(word);
  if (hours == 0 || hours > kMostHourDigits) return false;
  std::string_view rest = word.substr(hours);
  int fields = 0;
  // One pass for the minutes and one for the seconds. In 1:10p one pass leaves "p", a meridiem. A
  // third ":" field stays in `rest` and makes the word no time.
  for (; fields < 2 && rest.starts_with(':'); ++fields) {
    rest.remove_prefix(1);
    if (digitRun(rest) != kMinuteDigits) return false;
    rest.remove_prefix(kMinuteDigits);
  }
  return fields > 0 && (rest.empty() || isOneOf(rest, kMeridiems));
}

// Digits, perhaps grouped in threes by commas or points (305,586).
bool isSize(std::string_view word) {
  if (allDigits(word)) return true;
  std::size_t lead = digitRun(word);
  if (lead == 0 || lead > 3) return false;
  // Each pass checks one separator with exactly three digits behind it, then drops those four
  // characters. 305,586 has a lead of 3 and one group; 1,23 and 1,2345 fail. The size test must
  // precede remove_prefix(4), which may not go past the end.
  for (std::string_view rest = word.substr(lead); !rest.empty(); rest.remove_prefix(4)) {
    if (kGroupSeparators.find(rest[0]) == std::string_view::npos || rest.size() < 4 ||
        digitRun(rest.substr(1)) != 3) {
      return false;
    }
  }
  return true;
}

}  // namespace

ColumnWord columnWord(std::string_view word) {
  if (isDate(word)) return ColumnWord::Date;
  if (isTime(word)) return ColumnWord::Time;
  if (isSize(word)) return ColumnWord::Size;
  if (isOneOf(word, kMeridiems)) return ColumnWord::Meridiem;
  if (isOneOf(word, kSizeUnits)) return ColumnWord::SizeUnit;
  return ColumnWord::Other;
}

ListingColumns listingColumns(std::string_view text) {
  ListingColumns columns;
  for (std::string_view word : wordsOf(text)) {
    switch (columnWord(word)) {
      case ColumnWord::Date: columns.date = true; break;
      case ColumnWord::Time: columns.time = true; break;
      case ColumnWord::Size: columns.size = true; break;
      // These words belong to a time or a size, so they set no flag but do not clear nothingElse
      // either: "11258 Bytes" stays a size alone. Their place in the text is not checked.
      case ColumnWord::Meridiem:
      case ColumnWord::SizeUnit: break;
      case ColumnWord::Other: columns.nothingElse = false; break;
    }
  }
  return columns;
}

bool isListingTotal(std::string_view line) {
  if (!line.starts_with(' ')) return false;
  std::vector<std::string_view> words = wordsOf(line);
  if (words.empty() || !isSize(words.front())) return false;
  // Counts alone are no total: "  12 34" has only sizes and gives false, while "  1 454 592 bytes
  // free" passes through its last two words.
  bool totalWord = false;
  for (std::string_view word : words) {
    bool isTotalWord = isOneOf(word, kTotalWords);
    if (!isTotalWord && !isSize(word)) return false;
    totalWord = totalWord || isTotalWord;
  }
  return totalWord;
}

}  // namespace merv
