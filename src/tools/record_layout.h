#pragma once
// The shape of a catalogue's records: their length R and the width K of the key field in
// front, as merv reads them from merv.par (built-in 34 and 32).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "run/settings.h"

namespace merv {

inline constexpr int kMaxRecordLength = 32767;
inline constexpr int kMaxCatalogueRecords = 32767;

struct RecordLayout {
  int recordLength = 0;
  int keyFieldBytes = 0;
};

// The layout of records of `recordLength` bytes with a key field of `keyFieldWidth` rounded
// as merv rounds it; nothing, with the reason in `problem`, when merv could not use it (R
// outside 1 to 32767, K outside 0 to R).
std::optional<RecordLayout> checkedLayout(int recordLength, double keyFieldWidth,
                                          std::string& problem);

// The most records merv can reach in a catalogue of this layout: at most 32767, and each
// must begin before merv's byte limit for a record.
std::uint64_t maxCatalogueRecords(RecordLayout layout);

// The settings merv itself would start with: ./merv.par read by merv's own reader, or the
// built-in values when there is none. When merv.par cannot be read to its end, merv goes on
// with the values read before the failure (the three numbers are stored together or not at
// all); `warning` then says why.
Settings parameterFileSettings(FileSystem& files, std::string& warning);

// Whether record `a`'s key field sorts before record `b`'s: byte by byte as unsigned values.
// Both hold at least the key field.
bool keyFieldBefore(std::string_view a, std::string_view b, RecordLayout layout);

// One record: the file key, a blank and the description, cut or padded with blanks to K;
// then CR LF when the record has room for them, and blanks to R.
std::string layOutRecord(std::string_view fileKey, std::string_view description,
                         RecordLayout layout);

}  // namespace merv
