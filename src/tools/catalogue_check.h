#pragma once
// Checking a catalogue: a whole number of records, in ascending order of their key fields,
// within merv's reach; and whether a file looks like a catalogue at all.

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
  std::uint64_t repeatedKeys = 0;  // records with the key field of the one in front: no fault
  // merv's record count (a part record of at least half a record counts) is above 32767:
  // merv fails with Overflow when it counts them.
  bool countOverflows = false;
  // Records begin at or beyond the byte where merv's fetch fails.
  bool beyondReach = false;
  // Reading gives bytes beyond the file's length (a file of /proc): no disk file.
  bool holdsMoreThanLength = false;
  // Where the records are not whole or not in order: the record lengths that would fit
  // (recordLengthHint), or empty.
  std::string recordLengthHint;

  bool good() const {
    return surplusBytes == 0 && firstOutOfOrder == 0 && !countOverflows && !beyondReach &&
           !holdsMoreThanLength;
  }
};

// Reads the whole file, record by record. Raises the failure of a read that fails.
CatalogueCheck checkCatalogue(InputFile& file, RecordLayout layout);

// Why a file that a build is to replace does not look like a catalogue of the layout (its
// length is no whole number of records, or line ends stand in its key fields, as in a text
// list), or nothing when it does. Raises the failure of a read that fails.
std::string notLikeACatalogue(InputFile& file, RecordLayout layout);

}  // namespace merv
