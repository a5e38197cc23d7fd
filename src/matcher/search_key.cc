#include "matcher/search_key.h"

#include <new>

#include "failure/failure.h"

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
  key.length = count;
}

// Steps 820 to 870: the name goes to the key from position 1, the character after a point to
// position 10 (with a count of 9 or more; below 9 the point ends the key). False when a
// scanned character is above code 95, which passes the line through.
bool scanName(std::string_view line, SearchKey& key) {
  std::size_t position = 0;
  for (int keyPosition = 1; keyPosition <= key.length && position < line.size();
       ++keyPosition) {
    auto c = static_cast<unsigned char>(line[position++]);
    if (c > kHighestKeyCharacter) return false;
    if (c == '.') {
      if (key.length <= kWidestKeyWithoutExtension) break;
      keyPosition = kExtensionKeyPosition - 1;
    } else {
      key.text[static_cast<std::size_t>(keyPosition - 1)] = static_cast<char>(c);
    }
  }
  return true;
}

void cutKey(SearchKey& key, int length) {
  key.text.resize(static_cast<std::size_t>(length));
  key.length = length;
}

// Steps 890 to 920, for a key of exactly 12 characters: the extensions "LBR" and "LQR" leave
// the name alone, one with a middle "Q" the name and the first letter of the extension.
void applyExtensionRules(SearchKey& key) {
  if (key.length != kListingKeyLength) return;
  std::string_view extension = std::string_view(key.text).substr(kExtensionKeyPosition - 1);
  if (extension == "LBR" || extension == "LQR") {
    cutKey(key, kNameOnlyLength);
  } else if (extension[1] == 'Q') {
    cutKey(key, kNameAndFirstLetterLength);
  }
}
}  // namespace

bool isUnscannedPassThrough(std::string_view line) {
  return line.empty() || line.front() == ' ' || line.front() == '-';
}

LineKind buildSearchKey(std::string_view line, int significantChars, SearchKey& key) {
  if (isUnscannedPassThrough(line)) return LineKind::PassThrough;
  setBlankKey(key, significantChars);
  if (!scanName(line, key)) return LineKind::PassThrough;
  applyExtensionRules(key);
  return LineKind::Lookup;
}

}  // namespace merv
