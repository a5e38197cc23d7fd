#include "matcher/batched_search.h"

#include <span>

#include "matcher/search_key.h"

namespace merv {

int BatchedSearch::find(std::string_view key, const CompareFile& compareFile) {
  if (splitIndex_ == kReadAlone) return search_.findFirst(key);
  const Plan& plan = plans_[splitIndex_];
  if (plan.kind == Plan::Kind::Prefetched && plan.key.data() == key.data() &&
      plan.key.size() == key.size()) {
    return search_.finish(lookups_[plan.lookup], key);
  }
  if (plan.kind == Plan::Kind::Unplanned && prefetch_) {
    return findWithLinesAhead(key, compareFile);
  }
  return search_.findFirst(key);
}

// The lookups of the key and of the keys of the lines after it in its batch, those of the
// same length, prefetched together so that their memory reads overlap: those lines are planned
// to finish their lookups in their turn, the others to be looked up alone. The key's own lookup
// is then finished at once; where the search has no index for them, it is a search alone.
int BatchedSearch::findWithLinesAhead(std::string_view key, const CompareFile& compareFile) {
  std::array<const char*, kMostLookupsAhead> keys;
  std::array<std::size_t, kMostLookupsAhead> lines;  // the split index of each key's line
  std::array<std::string_view, kMostLookupsAhead> texts;
  keys[0] = key.data();
  std::size_t count = 1;
  std::span<const std::string_view> ahead = compareFile.linesAhead();
  const std::size_t firstAhead = splitIndex_ + 1;
  for (std::size_t i = 0; i < ahead.size(); ++i) {
    plans_[firstAhead + i] = Plan{Plan::Kind::Alone, 0, {}};
    std::string_view keyAhead;
    if (!plainSearchKey(ahead[i], significantChars_, keyAhead) || keyAhead.size() != key.size()) {
      continue;
    }
    texts[count] = keyAhead;
    keys[count] = keyAhead.data();
    lines[count++] = firstAhead + i;
  }
  if (!search_.beginEach(std::span(keys).first(count), key.size(),
                         std::span(lookups_).first(count))) {
    return search_.findFirst(key);
  }
  for (std::size_t i = 1; i < count; ++i) {
    plans_[lines[i]] = Plan{Plan::Kind::Prefetched, i, texts[i]};
  }
  return search_.finish(lookups_[0], key);
}

}  // namespace merv
