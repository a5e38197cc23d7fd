#pragma once
// The order of a catalogue's records by their key fields, byte by byte as unsigned values: the
// order that merv's search relies on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/file_system.h"

namespace merv {

struct KeyOrder {
  // The first record whose key field sorts before that of the record in front of it, or 0
  // when every record stands in order; and the two key fields.
  std::uint64_t firstOutOfOrder = 0;
  std::string outOfOrderKey;
  std::string keyInFront;
  // Records whose key field equals that of the record in front of it, over the whole file.
  std::uint64_t repeatedKeys = 0;
};

// Reads records 1 to `records` of `recordLength` bytes, a block at a time, and compares their
// first `keyFieldBytes` bytes, to the last record. Raises the failure of a read that fails.
KeyOrder checkKeyOrder(InputFile& file, std::uint64_t records, std::size_t recordLength,
                       std::size_t keyFieldBytes);

}  // namespace merv
