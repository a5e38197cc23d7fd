#include "matcher/batched_search.h"

#include <span>

#include "matcher/search_key.h"

namespace merv {

// The lookups of the key and of the keys of the lines after it in its batch, those of the
// same length, prefetched together so that their memory reads overlap: those lines finish
// their lookups in their turn, the others are looked up alone. The key's own lookup is then
// finished at once; where the search has no index for them, it is a search alone.
int BatchedSearch::findWithLinesAhead(std::string_view key, const CompareFile& compareFile) {
  batchBegun_ = true;
  std::array<std::size_t, kMostLookupsAhead> lines;  // the split index of each key's line
  keys_[0] = key.data();
  lines[0] = splitIndex_;
  std::size_t count = 1;
  std::span<const std::string_view> ahead = compareFile.linesAhead();
  for (std::size_t i = 0; i < ahead.size(); ++i) {
    std::string_view keyAhead;
    if (plainSearchKey(ahead[i], significantChars_, keyAhead) && keyAhead.size() == key.size()) {
      keys_[count] = keyAhead.data();
      lines[count++] = splitIndex_ + 1 + i;
    }
  }
  if (!search_.beginEach(std::span(keys_).first(count), key.size(),
                         std::span(lookups_).first(count))) {
    return search_.findFirst(key);
  }
  keyLength_ = key.size();
  for (std::size_t i = 1; i < count; ++i) {
    prefetched_ |= std::uint32_t{1} << lines[i];
    lookupOf_[lines[i]] = static_cast<std::uint8_t>(i);
  }
  return search_.finish(lookups_[0], key);
}

}  // namespace merv
