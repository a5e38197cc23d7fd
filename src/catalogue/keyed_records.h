#pragma once
// What the catalogue search needs of a catalogue: its record count and the key prefixes of
// its records.

#include <string_view>

namespace merv {

class KeyedRecords {
 public:
  virtual ~KeyedRecords() = default;
  virtual int recordCount() const = 0;
  // The first `length` bytes of record `record`'s key field (the whole field when `length`
  // is larger). The text stays valid until the next fetch.
  virtual std::string_view fetchKeyPrefix(int record, int length) = 0;
};

}  // namespace merv
