#pragma once
// The search for the first record whose key prefix equals a search key.
//
// A lower-bound halving search: the first record whose key prefix is not smaller than the
// key, then one comparison for equality there. In an ordered catalogue every key prefix of a
// given length is in order too, so that record is the first that carries the key, if any
// does. 32767 records take 15 halvings and the one comparison.
//
// Where the records offer a prefix index for the key's length (their prefixes of that length
// are in order), the index gives the same record without the halving.
//
// It runs once for every line of a listing, so it is written over the records' own type:
// over the Catalogue its fetches are direct calls the compiler can inline.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "catalogue/keyed_records.h"
#include "catalogue/prefix_index.h"

namespace merv {

// Texts in order: bytes as unsigned values, the shorter text the smaller when it begins the
// other. Written out because the keys are a few bytes long and a call to memcmp costs more.
inline bool textPrecedes(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

template <typename Records = KeyedRecords>
class CatalogueSearch {
 public:
  explicit CatalogueSearch(Records& records) : records_(records) {}

  // The first record (1 to recordCount) whose key prefix of the key's length equals `key`,
  // when the ordered catalogue holds one; 0 otherwise, and 0 for a catalogue of no records.
  int findFirst(std::string_view key) {
    if (const PrefixIndex* index = records_.prefixIndex(static_cast<int>(key.size()))) {
      return index->firstRecord(key, records_);
    }
    return lowerBound(key);
  }

  // What findFirst gives for the keys of `length` bytes that `keys` point to, into `found`,
  // when a prefix index of that length answers them; false, and nothing given, when none
  // does. The keys are looked up side by side, each read for all of them before the next, so
  // that the reads of the table and of the records, most of them from memory, overlap.
  bool findEach(std::span<const char* const> keys, std::size_t length, std::span<int> found) {
    const PrefixIndex* index = records_.prefixIndex(static_cast<int>(length));
    if (index == nullptr) return false;
    std::array<PrefixIndex::Probe, kMostAtOnce> probes;
    for (std::size_t first = 0; first < keys.size(); first += kMostAtOnce) {
      const std::size_t count = std::min(kMostAtOnce, keys.size() - first);
      for (std::size_t i = 0; i < count; ++i) {
        probes[i] = index->probe(std::string_view(keys[first + i], length));
      }
      for (std::size_t i = 0; i < count; ++i) {
        found[first + i] =
            index->firstRecord(probes[i], std::string_view(keys[first + i], length), records_);
      }
    }
    return true;
  }

 private:
  static constexpr std::size_t kMostAtOnce = 16;

  int lowerBound(std::string_view key) {
    const int length = static_cast<int>(key.size());
    const int count = records_.recordCount();
    int low = 1;
    int high = count + 1;  // the bound lies in low..high
    while (low < high) {
      int middle = low + (high - low) / 2;
      if (textPrecedes(records_.fetchKeyPrefix(middle, length), key)) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low > count) return 0;
    return records_.fetchKeyPrefix(low, length) == key ? low : 0;
  }

  Records& records_;
};

}  // namespace merv
