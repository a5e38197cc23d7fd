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

  // The compare line now read: its split index, as nextLine gave it.
  void lineRead(std::size_t splitIndex) {
    splitIndex_ = splitIndex;
    if (splitIndex == 0) plans_.fill(Plan{});
  }

  // The first record that carries `key`, the key of the line last read (0 for none): its
  // prefetched lookup finished, or the lookups of its batch begun with it, or a search alone.
  int find(std::string_view key, const CompareFile& compareFile);

 private:
  // What the line's batch planned for its lookup.
  struct Plan {
    enum class Kind {
      Unplanned,   // no earlier line of the batch was looked up: this one may prefetch
      Alone,       // an earlier line prefetched, but not this one's: looked up alone
      Prefetched,  // its lookup is in lookups_[lookup], begun for the key at `key`
    };
    Kind kind = Kind::Unplanned;
    std::size_t lookup = 0;
    std::string_view key;
  };

  int findWithLinesAhead(std::string_view key, const CompareFile& compareFile);

  CatalogueSearch<Catalogue> search_;
  int significantChars_;
  bool prefetch_;
  std::size_t splitIndex_ = kReadAlone;
  static constexpr std::size_t kMostLookupsAhead = CompareFile::kMostLinesAhead;
  std::array<CatalogueSearch<Catalogue>::Lookup, kMostLookupsAhead> lookups_;
  std::array<Plan, CompareFile::kMostLinesAhead> plans_;
};

}  // namespace merv
