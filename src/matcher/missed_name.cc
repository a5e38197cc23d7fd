#include "matcher/missed_name.h"

#include <algorithm>
#include <string>

#include "bytes/letter_case.h"
#include "matcher/dos_name.h"
#include "matcher/search_key.h"

namespace merv {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPathSeparators = "/\\";
constexpr char kKeyStandIn = '_';  // a key character in the place of one that is not
constexpr unsigned char kHighestAscii = 127;
constexpr std::size_t kHeadingMark = 1;
// A key longer than any name: the count of a dialogue may be anything.
constexpr int kLongestCountLookedAt = 255;

std::string_view firstWord(std::string_view line) { return line.substr(0, line.find(' ')); }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A file name, not a word of prose or a count: a DOS name with a letter in it, and an
// extension behind its point or in its column of a listing line.
bool isFileName(std::string_view line) {
  const std::string_view word = firstWord(line);
  if (!dosNameProblem(word).empty() || std::ranges::none_of(word, isLetter)) return false;
  const std::size_t point = word.find('.');
  if (point != std::string_view::npos) return point + 1 < word.size();
  return line.size() > kListingExtensionColumn && line[kListingExtensionColumn] != ' ' &&
         fitsListingLayout(line, word.size());
}

// With its cause removed, the line would be looked up, and it begins with a file name.
bool namesAFile(std::string_view candidate, int significantChars) {
  if (!isFileName(candidate)) return false;
  SearchKey key;
  return buildSearchKey(candidate, significantChars, key) == LineKind::Lookup;
}

// The line with each character of its first word that `stands` says as a key character.
template <typename Predicate>
std::optional<std::string> withStandIns(std::string_view line, Predicate stands) {
  std::string candidate(line);
  const auto wordEnd = static_cast<std::ptrdiff_t>(firstWord(line).size());
  std::replace_if(candidate.begin(), candidate.begin() + wordEnd,
                  [&stands](char c) { return stands(static_cast<unsigned char>(c)); },
                  kKeyStandIn);
  if (candidate == line) return std::nullopt;
  return candidate;
}

std::string folded(std::string_view line) {
  std::string candidate(line);
  foldToUpperCase(candidate);
  return candidate;
}

}  // namespace

std::optional<MissedName> missedName(std::string_view line, int significantChars, bool firstLine,
                                     bool caseFolded) {
  if (significantChars < 0 || significantChars > kLongestCountLookedAt || line.empty()) {
    return std::nullopt;
  }
  if (firstLine && line.starts_with(kByteOrderMark)) {
    if (namesAFile(line.substr(kByteOrderMark.size()), significantChars)) {
      return MissedName{MissCause::ByteOrderMark};
    }
    return std::nullopt;
  }
  if (line.front() == ' ') {
    // One blank is how a listing marks its headings.
    const std::size_t blanks = line.find_first_not_of(' ');
    if (blanks != std::string_view::npos && blanks > kHeadingMark &&
        namesAFile(line.substr(blanks), significantChars)) {
      return MissedName{MissCause::Indented, blanks};
    }
    return std::nullopt;
  }
  const std::string_view word = firstWord(line);
  if (const std::size_t separator = word.find_last_of(kPathSeparators);
      separator != std::string_view::npos) {
    if (namesAFile(line.substr(separator + 1), significantChars)) {
      return MissedName{MissCause::Path};
    }
    return std::nullopt;
  }
  if (auto alias = withStandIns(line, [](unsigned char c) { return c == '~'; })) {
    if (namesAFile(*alias, significantChars)) return MissedName{MissCause::Alias};
    return std::nullopt;
  }
  if (auto high = withStandIns(line, [](unsigned char c) { return c > kHighestAscii; })) {
    if (namesAFile(*high, significantChars)) return MissedName{MissCause::HighBytes};
    return std::nullopt;
  }
  // A name in lower case has no capital: a sentence or a heading begins with one.
  if (!caseFolded && std::ranges::none_of(word, [](char c) { return c >= 'A' && c <= 'Z'; }) &&
      namesAFile(folded(line), significantChars)) {
    return MissedName{MissCause::LowerCase};
  }
  return std::nullopt;
}

}  // namespace merv
