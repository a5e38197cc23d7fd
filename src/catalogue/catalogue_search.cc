#include "catalogue/catalogue_search.h"

namespace merv {

// A lower-bound halving search: the first record whose key prefix is not smaller than the
// key, then one comparison for equality there. In an ordered catalogue every key prefix of a
// given length is in order too, so that record is the first that carries the key, if any
// does. Texts compare as string_view does: bytes as unsigned values, the shorter text the
// smaller when it begins the other. 32767 records take 15 halvings and the one comparison.
int CatalogueSearch::findFirst(std::string_view key) {
  const int length = static_cast<int>(key.size());
  int low = 1;
  int high = records_.recordCount() + 1;  // the bound lies in low..high
  while (low < high) {
    int middle = low + (high - low) / 2;
    if (records_.fetchKeyPrefix(middle, length) < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low > records_.recordCount()) return 0;
  return records_.fetchKeyPrefix(low, length) == key ? low : 0;
}

}  // namespace merv
