#include "matcher/search_key.h"

#include <cstdint>
#include <new>

#include "failure/failure.h"
#include "textio/byte_words.h"

namespace merv {

namespace {
constexpr unsigned char kHighestKeyCharacter = 95;  // the underscore
constexpr int kWidestKeyWithoutExtension = 8;
constexpr int kExtensionKeyPosition = 10;  // the character after a point goes here
constexpr int kListingKeyLength = 12;      // name, blank, extension
constexpr int kNameOnlyLength = 8;
constexpr int kNameAndFirstLetterLength = 10;

// Step 810: the key starts as `count` blanks.
void setBlankKey(SearchKey& key, int count) {
  if (count < 0) raiseFailure(kIllegalFunctionCall, step::kBuildKey);
  try {
    key.text.assign(static_cast<std::size_t>(count), ' ');
  } catch (const std::bad_alloc&) {
    raiseFailure(kOutOfStringSpace, step::kBuildKey);
  }
}

// Most lines begin with `count` key characters and no point among them: those are the key,
// every position of it reached by the scan.
bool startsWithPlainName(std::string_view line, int count) {
  const auto length = static_cast<std::size_t>(count);
  if (count < 0 || line.size() < length) return false;
  return !byte_words::anyMarked(line.substr(0, length), [](std::uint64_t word) {
    return byte_words::bytesAbove(word, kHighestKeyCharacter) |
           byte_words::zeroBytesFromFirst(word ^ (byte_words::kEachByte * '.'));
  });
}

// Steps 820 to 870: the name goes to the key from position 1, the character after a point to
// position 10 (with a count of 9 or more; below 9 the point ends the key). False when a
// scanned character is above code 95, which passes the line through.
bool scanName(std::string_view line, SearchKey& key) {
  const std::size_t length = key.text.size();
  char* text = key.text.data();
  std::size_t keyIndex = 0;  // the key position less 1
  for (std::size_t position = 0; keyIndex < length && position < line.size(); ++position) {
    auto c = static_cast<unsigned char>(line[position]);
    if (c > kHighestKeyCharacter) return false;
    if (c != '.') {
      text[keyIndex++] = static_cast<char>(c);
    } else if (length > kWidestKeyWithoutExtension) {
      keyIndex = kExtensionKeyPosition - 1;
    } else {
      break;
    }
  }
  return true;
}

// Steps 890 to 920, for a key of exactly 12 characters: the extensions "LBR" and "LQR" leave
// the name alone, one with a middle "Q" the name and the first letter of the extension.
inline std::string_view withExtensionRules(std::string_view key) {
  if (key.size() != kListingKeyLength) return key;
  std::string_view extension = key.substr(kExtensionKeyPosition - 1);
  if (extension[1] != 'B' && extension[1] != 'Q') return key;  // most extensions
  if (extension == "LBR" || extension == "LQR") return key.substr(0, kNameOnlyLength);
  if (extension[1] == 'Q') return key.substr(0, kNameAndFirstLetterLength);
  return key;
}
}  // namespace

LineKind buildSearchKey(std::string_view line, int significantChars, SearchKey& key) {
  std::optional<std::string_view> found = searchKeyOf(line, significantChars, key);
  if (!found) return LineKind::PassThrough;
  if (found->data() == key.text.data()) {
    key.text.resize(found->size());
  } else {
    key.text.assign(*found);
  }
  key.length = static_cast<int>(found->size());
  return LineKind::Lookup;
}

std::optional<std::string_view> searchKeyOf(std::string_view line, int significantChars,
                                            SearchKey& key) {
  if (isUnscannedPassThrough(line)) return std::nullopt;
  if (std::optional<std::string_view> plain = plainSearchKey(line, significantChars)) return plain;
  setBlankKey(key, significantChars);
  if (!scanName(line, key)) return std::nullopt;
  return withExtensionRules(key.text);
}

std::optional<std::string_view> plainSearchKey(std::string_view line, int significantChars) {
  if (isUnscannedPassThrough(line) || !startsWithPlainName(line, significantChars)) {
    return std::nullopt;
  }
  return withExtensionRules(line.substr(0, static_cast<std::size_t>(significantChars)));
}

}  // namespace merv
