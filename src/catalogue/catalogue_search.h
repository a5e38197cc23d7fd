#pragma once
// The search for the first record whose key prefix equals a search key.

#include <string_view>

#include "catalogue/keyed_records.h"

namespace merv {

class CatalogueSearch {
 public:
  explicit CatalogueSearch(KeyedRecords& records) : records_(records) {}

  // The first record (1 to recordCount) whose key prefix of the key's length equals `key`,
  // when the ordered catalogue holds one; 0 otherwise, and 0 for a catalogue of no records.
  int findFirst(std::string_view key);

 private:
  KeyedRecords& records_;
};

}  // namespace merv
