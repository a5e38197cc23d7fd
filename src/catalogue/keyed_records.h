#pragma once
// What the catalogue search needs of a catalogue: its record count, the key prefixes of its
// records, and the prefix index of a key length where it has one.

#include <string_view>

namespace merv {

class PrefixIndex;

class KeyedRecords {
 public:
  virtual ~KeyedRecords() = default;
  virtual int recordCount() const = 0;
  // The first `length` bytes of record `record`'s key field (the whole field when `length`
  // is larger). The text stays valid until the next fetch.
  virtual std::string_view fetchKeyPrefix(int record, int length) = 0;
  // An index of the records' prefixes of `length` bytes, built from prefixes in order, that
  // gives what the search would; none where the records keep none.
  virtual const PrefixIndex* prefixIndex(int /*length*/) { return nullptr; }
  // The same index where it is built already; where it is not, the records may build it
  // apart from the search, which does without it meanwhile.
  virtual const PrefixIndex* builtPrefixIndex(int length) { return prefixIndex(length); }
};

}  // namespace merv
