#pragma once
// The column a report channel has reached, counted alike for the disk file, the text on
// standard output and the printer, so that a report lays its entry column out the same on
// each: CR returns it to 0, a byte of 32 or above moves it on by one, any other byte leaves it
// where it is. It counts modulo 256, as a byte holds it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bytes/line_ends.h"

namespace merv {

class ColumnCounter {
 public:
  int value() const { return value_; }
  // After a line end (or a page end) the column is 0, whatever came before.
  void lineEnded() { value_ = 0; }
  // True when the byte took a column.
  bool count(std::uint8_t byte) {
    if (byte == static_cast<std::uint8_t>(line_ends::kCarriageReturn)) value_ = 0;
    if (byte < kFirstPrintable) return false;
    value_ = (value_ + 1) % kModulus;
    return true;
  }
  // Bytes known to be all printable, each of them one column.
  void countPrintable(std::size_t bytes) {
    value_ = static_cast<int>((value_ + bytes) % kModulus);
  }
  // Any bytes: the printable ones behind the last CR.
  void countBytes(std::string_view bytes) {
    const std::size_t lastReturn = bytes.rfind(line_ends::kCarriageReturn);
    if (lastReturn != std::string_view::npos) {
      value_ = 0;
      bytes.remove_prefix(lastReturn + 1);
    }
    countPrintable(static_cast<std::size_t>(std::count_if(
        bytes.begin(), bytes.end(),
        [](char c) { return static_cast<std::uint8_t>(c) >= kFirstPrintable; })));
  }

 private:
  static constexpr std::uint8_t kFirstPrintable = 32;
  static constexpr int kModulus = 256;

  int value_ = 0;
};

}  // namespace merv
