/*
 * Turns the counters of a MatchCounts into words about names that were not looked up, and adds
 * such counters up. The functions keep no state and print nothing; the compare cycle puts the
 * file's name before a warning and hands it on. The plain count text covers every cause, while the
 * warning covers those that an option can mend. MissCause values serve as indexes here, so a new
 * cause needs its words at the same place in kCauseWords.
 */
#include "run/listing_warnings.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace merv {

namespace {

// In the order of MissCause.
constexpr std::array<std::string_view, kMissCauses> kCauseWords = {
    "lower case", "indented", "with a path", "with ~", "with bytes above 127",
    "after a byte-order mark"};

std::uint64_t notLookedUp(const MatchCounts& counts, MissCause cause) {
  return counts.notLookedUp[static_cast<std::size_t>(cause)];
}

// "4 names in lower case were not looked up; -i looks them up", as its count gives it.
std::string notLookedUpLine(std::uint64_t count, std::string_view which, std::string_view option) {
  // A count of 1 changes three words together: "1 name in lower case was not looked up; -i looks
  // it up".
  const bool one = count == 1;
  return std::to_string(count) + (one ? " name " : " names ") + std::string(which) +
         (one ? " was" : " were") + " not looked up; " + std::string(option) + " looks " +
         (one ? "it" : "them") + " up";
}

// The indentation most of the indented names have (the smallest of equals).
std::size_t usualIndentation(const MatchCounts& counts) {
  // max_element keeps the first of equal maxima, so the smallest depth wins only while
  // `indentations` runs in rising order of depth.
  auto most = std::ranges::max_element(counts.indentations, [](const auto& a, const auto& b) {
    return a.second < b.second;
  });
  return most == counts.indentations.end() ? 0 : most->first;
}

}  // namespace

std::string notLookedUpText(const MatchCounts& counts) {
  std::string text;
  for (std::size_t cause = 0; cause < kMissCauses; ++cause) {
    if (counts.notLookedUp[cause] == 0) continue;
    // The empty text marks the first cause that has a count, whichever it is, so the lead-in
    // stands once and commas follow.
    text += text.empty() ? "; not looked up: " : ", ";
    text += std::to_string(counts.notLookedUp[cause]) + " " + std::string(kCauseWords[cause]);
  }
  return text;
}

std::optional<std::string> missedNamesWarning(const MatchCounts& counts,
                                              const ScriptOptions& options) {
  std::string text;
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  if (std::uint64_t lower = notLookedUp(counts, MissCause::LowerCase); lower != 0) {
    add(notLookedUpLine(lower, "in lower case", "-i"));
  }
  if (notLookedUp(counts, MissCause::Indented) != 0) {
    // --dedent=N brings the names indented by N blanks or fewer to column 1.
    const std::size_t blanks = usualIndentation(counts);
    // Lines indented deeper than the usual depth are left out, as the advised option would not
    // bring them to column 1. With 5 lines at 2 blanks, 9 at 4 and 1 at 8, the usual depth is 4
    // and the count is 14.
    std::uint64_t indented = 0;
    for (const auto& [depth, lines] : counts.indentations) {
      if (depth <= blanks) indented += lines;
    }
    // The usual depth is added to a dedent already given: --dedent=2 with 4 blanks usual advises
    // --dedent=6. A negative dedent counts as 0, as it does in lineReading.
    const std::size_t dedent = static_cast<std::size_t>(std::max(options.dedent, 0)) + blanks;
    add(notLookedUpLine(indented,
                        "indented by " + std::to_string(blanks) + (blanks == 1 ? " blank" : " blanks"),
                        "--dedent=" + std::to_string(dedent)));
  }
  if (std::uint64_t paths = notLookedUp(counts, MissCause::Path); paths != 0) {
    add(notLookedUpLine(paths, "with a path", "--paths"));
  }
  if (notLookedUp(counts, MissCause::ByteOrderMark) != 0) {
    add("a byte-order mark kept the first name from being looked up; --lf drops it");
  }
  // Names with ~ or with bytes above 127 add no part above, so a file with only such misses gets
  // no warning, though notLookedUpText counts them.
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> lookAlikeWarning(const MatchCounts& counts) {
  if (counts.found != 0) return std::nullopt;
  std::string_view looks;
  // Each case returns or sets `looks`; there is no default, so a new LookAlike value without a
  // case would leave the sentence without its end.
  switch (counts.looksLike) {
    case LookAlike::None:
      return std::nullopt;
    case LookAlike::WindowsDir:
      looks = "a Windows dir listing, whose names stand at the end of each line; give the "
              "folder itself as the compare file";
      break;
    case LookAlike::LongLs:
      looks = "ls -l output, whose names stand at the end of each line; give the folder itself "
              "as the compare file, or ls -1 with --paths";
      break;
    case LookAlike::UnzipList:
      looks = "unzip -l output, whose names stand at the end of each line; give the archive "
              "itself as the compare file, or unzip -Z1 with --paths";
      break;
    case LookAlike::SevenZipList:
      looks = "7z l output, whose names stand at the end of each line; give the archive itself "
              "as the compare file";
      break;
    case LookAlike::Mdir:
      looks = "mdir output; give the image itself as the compare file";
      break;
  }
  return "no name was found, and it looks like " + std::string(looks);
}

// `indentations` and `looksLike` are not carried into the total, so a total suits notLookedUpText
// but not the two warnings, which read those fields.
void addCounts(MatchCounts& total, const MatchCounts& counts, bool withMissedNames) {
  total.lines += counts.lines;
  total.lookedUp += counts.lookedUp;
  total.found += counts.found;
  total.entries += counts.entries;
  if (!withMissedNames) return;
  for (std::size_t cause = 0; cause < kMissCauses; ++cause) {
    total.notLookedUp[cause] += counts.notLookedUp[cause];
  }
}

}  // namespace merv
