#pragma once
// The catalogue search of a compare file's lines, batched behind the search of one key.
//
// The compare file splits up to 16 plain lines off its chunk at once (a batch). The first line
// of a batch whose key is looked up also works out the keys of the lines after it and
// prefetches all their lookups together (CatalogueSearch::beginEach), so that the memory reads
// of the prefix index and of the likely records overlap instead of waiting one after the
// other. Each later line of the batch then finishes its prefetched lookup in its turn
// (CatalogueSearch::finish), or is looked up alone. The answer is always the record that
// findFirst gives for the key; a prefetched lookup is used only for the very key it was
// begun for (the same bytes of the same line).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_search.h"
#include "matcher/compare_file.h"

namespace merv {

class BatchedSearch {
 public:
  // `significantChars` as the keys are built; `prefetch` false where the keys are not built
  // from the lines as read (the case folded), so that nothing is looked up ahead.
  BatchedSearch(Catalogue& catalogue, int significantChars, bool prefetch)
      : search_(catalogue), significantChars_(significantChars), prefetch_(prefetch) {}

  void expectManyKeys() { search_.expectManyKeys(); }
  void leaveIndexBuilds(bool leave) { search_.leaveIndexBuilds(leave); }

  // The compare line now read: its split index, as nextLine gave it.
  void lineRead(std::size_t splitIndex) {
    splitIndex_ = splitIndex;
    if (splitIndex == 0) {
      batchBegun_ = false;
      prefetched_ = 0;
    }
  }

  // The key of the line last read, where the lookups of its batch, begun at a line before it,
  // worked it out already: the line begins with it (plainSearchKey), as read. Empty where
  // they did not (the line is then classified and its key built as any other).
  std::optional<std::string_view> keyWorkedOut() const {
    if (splitIndex_ == kReadAlone || (prefetched_ >> splitIndex_ & 1) == 0) return std::nullopt;
    return std::string_view(keys_[lookupOf_[splitIndex_]], keyLength_);
  }

  // The first record that carries `key`, the key of the line last read (0 for none): its
  // prefetched lookup finished, or the lookups of its batch begun with it (`linesAhead`, as
  // the compare file gives them), or a search alone.
  int find(std::string_view key, std::span<const std::string_view> linesAhead) {
    if (splitIndex_ == kReadAlone) return search_.findFirst(key);
    if ((prefetched_ >> splitIndex_ & 1) != 0) {
      const std::size_t lookup = lookupOf_[splitIndex_];
      if (keys_[lookup] == key.data() && key.size() == keyLength_) {
        return search_.finish(lookups_[lookup], key);
      }
    }
    if (!batchBegun_ && prefetch_) return findWithLinesAhead(key, linesAhead);
    return search_.findFirst(key);
  }

 private:
  int findWithLinesAhead(std::string_view key, std::span<const std::string_view> ahead);

  static constexpr std::size_t kMostLookupsAhead = CompareFile::kMostLinesAhead;
  static_assert(kMostLookupsAhead <= 32, "the lines prefetched are marked in 32 bits");

  CatalogueSearch<Catalogue> search_;
  int significantChars_;
  bool prefetch_;
  std::size_t splitIndex_ = kReadAlone;
  // The batch's lookups, begun at its first line looked up (`batchBegun_`): for the key at
  // keys_[i], of `keyLength_` bytes, in lookups_[i]; the lines (by split index) whose lookup
  // was begun are marked in `prefetched_`, with their lookup in `lookupOf_`.
  bool batchBegun_ = false;
  std::uint32_t prefetched_ = 0;
  std::size_t keyLength_ = 0;
  std::array<const char*, kMostLookupsAhead> keys_{};
  std::array<CatalogueSearch<Catalogue>::Lookup, kMostLookupsAhead> lookups_;
  std::array<std::uint8_t, kMostLookupsAhead> lookupOf_{};
};

}  // namespace merv
