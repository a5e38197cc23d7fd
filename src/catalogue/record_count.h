#pragma once
// How many records a catalogue file holds: its whole records, and a part record at its end
// when that holds at least half a record. merv counts its catalogue so, and the checks of a
// scripted run and merv-catalogue's check count a file the way merv will.

#include <cstdint>

namespace merv {

// The records of a file of `length` bytes in records of `recordLength` bytes (not 0).
constexpr std::uint64_t recordsInLength(std::uint64_t length, std::uint64_t recordLength) {
  const std::uint64_t partBytes = length % recordLength;
  return length / recordLength + (2 * partBytes >= recordLength ? 1 : 0);
}

}  // namespace merv
