#pragma once
// The search for the first record whose key prefix equals a search key.
//
// A lower-bound halving search: the first record whose key prefix is not smaller than the
// key, then one comparison for equality there. In an ordered catalogue every key prefix of a
// given length is in order too, so that record is the first that carries the key, if any
// does. 32767 records take 15 halvings and the one comparison.
//
// Where the records offer a prefix index for the key's length (their prefixes of that length
// are in order), the index gives the same record without the halving. Building it reads every
// record, which pays only once about one key in `kRecordsPerHalvedSearch` records has been
// looked up: the searches before that halve (a listing of a few lines starts sooner).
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
#include "catalogue/read_hint.h"
#include "bytes/byte_words.h"

namespace merv {

template <typename Records = KeyedRecords>
class CatalogueSearch {
 public:
  explicit CatalogueSearch(Records& records) : records_(records) {}

  // Many keys are to come (a line worker's share of a long listing): the index pays from the
  // first search.
  void expectManyKeys() { halvedSearches_ = kHalvedSearchesAtMost; }
  // The search runs beside others (the line work on several cores): an index not yet built
  // is left to the records to build apart, and the search halves meanwhile.
  void leaveIndexBuilds(bool leave) { leavesIndexBuilds_ = leave; }

  // The first record (1 to recordCount) whose key prefix of the key's length equals `key`,
  // when the ordered catalogue holds one; 0 otherwise, and 0 for a catalogue of no records.
  int findFirst(std::string_view key) {
    if (const PrefixIndex* index = indexFor(key.size())) return index->firstRecord(key, records_);
    return lowerBound(key);
  }

  // A lookup prefetched ahead of its key's turn: its reads of the table and of the likely
  // record are under way while other work goes on.
  struct Lookup {
    const PrefixIndex* index = nullptr;  // of the key's length
    PrefixIndex::Probe probe;
    int likely = 0;  // the record of the probe's slot, if its check bits are the key's
    const char* likelyPrefix = nullptr;  // of the likely record, else of record 1
    std::size_t likelySize = 0;
  };

  // Prefetches the lookups of a batch of keys of `length` bytes that `keys` point to: the
  // slot of every key, then the likely record of every key. False, and nothing done, when
  // no prefix index of that length answers them, or there are no records. The records of an
  // index are held in memory: the prefixes fetched here stay as they are until the finish.
  bool beginEach(std::span<const char* const> keys, std::size_t length,
                 std::span<Lookup> lookups) {
    const PrefixIndex* index = indexFor(length);
    if (index == nullptr || records_.recordCount() == 0) return false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      lookups[i].index = index;
      lookups[i].probe = index->probe(std::string_view(keys[i], length));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      Lookup& lookup = lookups[i];
      lookup.likely = index->likelyRecord(lookup.probe);
      const int fetched = lookup.likely != 0 ? lookup.likely : 1;
      const std::string_view prefix = records_.fetchKeyPrefix(fetched, static_cast<int>(length));
      lookup.likelyPrefix = prefix.data();
      lookup.likelySize = prefix.size();
      hintRead(prefix.data());
    }
    return true;
  }

  // What findFirst gives for `key`, whose lookup beginEach began. Most keys are told by their
  // likely record alone.
  int finish(const Lookup& lookup, std::string_view key) {
    const bool same = byte_words::sameBytes({lookup.likelyPrefix, lookup.likelySize}, key);
    if ((lookup.likely != 0) & same) return lookup.likely;
    return lookup.index->firstRecord(lookup.probe, key, records_);
  }

 private:
  static constexpr int kRecordsPerHalvedSearch = 32;
  // More halved searches than any count of records calls for (at most 32767 records).
  static constexpr int kHalvedSearchesAtMost = 32768 / kRecordsPerHalvedSearch + 1;

  // The index of prefixes of `length` bytes, once it pays; none before, or where the records
  // keep none.
  const PrefixIndex* indexFor(std::size_t length) {
    if (halvedSearches_ * kRecordsPerHalvedSearch < records_.recordCount()) {
      ++halvedSearches_;
      return nullptr;
    }
    const int indexLength = static_cast<int>(length);
    return leavesIndexBuilds_ ? records_.builtPrefixIndex(indexLength)
                              : records_.prefixIndex(indexLength);
  }

  int lowerBound(std::string_view key) {
    const int length = static_cast<int>(key.size());
    const int count = records_.recordCount();
    int low = 1;
    int high = count + 1;  // the bound lies in low..high
    while (low < high) {
      int middle = low + (high - low) / 2;
      if (byte_words::compareBytes(records_.fetchKeyPrefix(middle, length), key) < 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low > count) return 0;
    return records_.fetchKeyPrefix(low, length) == key ? low : 0;
  }

  Records& records_;
  int halvedSearches_ = 0;  // searches answered by halving while an index did not pay
  bool leavesIndexBuilds_ = false;
};

}  // namespace merv
