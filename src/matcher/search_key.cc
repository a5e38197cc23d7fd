#include "matcher/search_key.h"

#include <cstdint>
#include <new>

#include "failure/failure.h"
#include "bytes/byte_words.h"

namespace merv {

namespace {
// A key as wide as a name alone ends at a point; a wider one takes the extension too.
constexpr int kWidestKeyWithoutExtension = kNameOnlyLength;

// The key starts as `count` blanks (step 810).
void setBlankKey(std::string& key, int count) {
  if (count < 0) raiseFailure(kIllegalFunctionCall, step::kBuildKey);
  try {
    key.assign(static_cast<std::size_t>(count), ' ');
  } catch (const std::bad_alloc&) {
    raiseFailure(kOutOfStringSpace, step::kBuildKey);
  }
}

// The name goes to the key from position 1, the character after a point to position 10 (with
// a count of 9 or more; below 9 the point ends the key). False when a scanned character is
// above code 95, which passes the line through (steps 820 to 870).
bool scanName(std::string_view line, std::string& key) {
  const std::size_t length = key.size();
  char* text = key.data();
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

}  // namespace

LineKind buildScannedSearchKey(std::string_view line, int significantChars, SearchKey& key) {
  if (isUnscannedPassThrough(line)) return LineKind::PassThrough;
  setBlankKey(key.built, significantChars);
  if (!scanName(line, key.built)) return LineKind::PassThrough;
  key.text = withExtensionRules(key.built);
  key.length = static_cast<int>(key.text.size());
  return LineKind::Lookup;
}

}  // namespace merv
