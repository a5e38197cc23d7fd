#pragma once
// Classifying a compare line, and the search key built from its leading characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bytes/byte_words.h"
#include "bytes/file_name_layout.h"
#include "failure/steps.h"

namespace merv {

enum class LineKind { PassThrough, Lookup };

inline constexpr unsigned char kHighestKeyCharacter = 95;  // the underscore
// The key lays a name out as a directory listing does.
inline constexpr int kExtensionKeyPosition =  // the character after a point goes here
    static_cast<int>(file_name::kExtensionColumn);
inline constexpr int kListingKeyLength = static_cast<int>(file_name::kLaidOutLength);
inline constexpr int kNameOnlyLength = static_cast<int>(file_name::kNameCharacters);
inline constexpr int kNameAndFirstLetterLength = kExtensionKeyPosition;

struct SearchKey {
  // Exactly `length` code-page-437 characters: a view of the line's first characters where
  // they are the key, as in most lines, else of `built`. Valid while the line and the key are.
  std::string_view text;
  int length = 0;
  std::string built;  // where a key that the line does not begin with is built
};

// The line is passed through on its first character alone (a blank or "-") or because it is
// empty; nothing of it is scanned (steps 730 to 750).
inline bool isUnscannedPassThrough(std::string_view line) {
  return line.empty() || line.front() == ' ' || line.front() == '-';
}


// Most lines begin with `count` key characters and no point among them: those are the key,
// every position of it reached by the scan.
inline bool startsWithPlainName(std::string_view line, int count) {
  const auto length = static_cast<std::size_t>(count);
  if (count < 0 || line.size() < length) return false;
  return !byte_words::anyMarked(line.substr(0, length), [](std::uint64_t word) {
    return byte_words::bytesAbove(word, kHighestKeyCharacter) |
           byte_words::zeroBytesFromFirst(word ^ (byte_words::kEachByte * '.'));
  });
}

// The extension rules, for a key of exactly 12 characters: the extensions "LBR" and "LQR"
// leave the name alone, one with a middle "Q" the name and the first letter of the extension
// (steps 890 to 920).
inline std::string_view withExtensionRules(std::string_view key) {
  if (key.size() != kListingKeyLength) return key;
  std::string_view extension = key.substr(kExtensionKeyPosition - 1);
  if (extension[1] != 'B' && extension[1] != 'Q') return key;  // most extensions
  if (extension == "LBR" || extension == "LQR") return key.substr(0, kNameOnlyLength);
  if (extension[1] == 'Q') return key.substr(0, kNameAndFirstLetterLength);
  return key;
}

// The key of a line that begins with it, as buildSearchKey gives it (the line begins with
// `significantChars` key characters, none of them a point), in `key`; false for any other
// line. Written out here, as it runs for nearly every line.
inline bool plainSearchKey(std::string_view line, int significantChars, std::string_view& key) {
  if (isUnscannedPassThrough(line) || !startsWithPlainName(line, significantChars)) {
    return false;
  }
  key = withExtensionRules(line.substr(0, static_cast<std::size_t>(significantChars)));
  return true;
}

// buildSearchKey for a line that does not begin with its key: the key built in `key.built`
// character by character, as the steps lay it out.
LineKind buildScannedSearchKey(std::string_view line, int significantChars, SearchKey& key);

// Classifies the expanded line and, for a Lookup, gives its key in `key`, reusing its storage
// (steps 730 to 920). A negative count is an illegal function call (5), a count too large
// for a key of that many blanks is out of string space (14). Most lines begin with their
// key, which is looked for first, in line.
inline LineKind buildSearchKey(std::string_view line, int significantChars, SearchKey& key) {
  std::string_view text;
  if (plainSearchKey(line, significantChars, text)) {
    key.text = text;
    key.length = static_cast<int>(text.size());
    return LineKind::Lookup;
  }
  return buildScannedSearchKey(line, significantChars, key);
}

}  // namespace merv
