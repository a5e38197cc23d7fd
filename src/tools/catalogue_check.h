#pragma once
// Checking a catalogue: a whole number of records, in ascending order of their key fields.

#include <cstdint>
#include <string>

#include "platform/files/file_system.h"
#include "tools/record_layout.h"

namespace merv {

struct CatalogueCheck {
  std::uint64_t fileLength = 0;
  std::uint64_t wholeRecords = 0;
  std::uint64_t surplusBytes = 0;  // bytes of a last record cut short
  // The first record whose key field sorts before that of the record in front of it, or 0,
  // and the two key fields.
  std::uint64_t firstOutOfOrder = 0;
  std::string outOfOrderKey;
  std::string keyInFront;
  bool tooLarge = false;  // more records than merv can reach

  bool good() const { return surplusBytes == 0 && firstOutOfOrder == 0 && !tooLarge; }
};

// Reads the whole file, record by record. Raises the failure of a read that fails.
CatalogueCheck checkCatalogue(InputFile& file, RecordLayout layout);

}  // namespace merv
