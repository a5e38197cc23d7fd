#pragma once
// Which record lengths a catalogue file would fit, for a catalogue that is read with a record
// length it was not made with: its length is then no whole number of records, or its key
// fields stand out of order.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/file_system.h"

namespace merv {

// The record lengths other than `recordLength` that make the file two or more whole records
// that begin with file names laid out as merv searches them (no blank in front, a blank after
// the name's 8 characters, no character above code 95), the names in ascending order; the
// smallest first, a multiple of a fitting length left out, at most three, and of those only
// the ones whose records all end in CR LF where there are such. Nothing for a file too large
// to be a catalogue. Raises the failure of a read that fails.
std::vector<std::uint64_t> fittingRecordLengths(InputFile& file, int recordLength);

// The hint that merv-catalogue check and merv's scripted checks give:
// "is 82 bytes a record? merv.par's record length must be the catalogue's", or the empty
// text where no other record length fits.
std::string recordLengthHint(InputFile& file, int recordLength);

}  // namespace merv
