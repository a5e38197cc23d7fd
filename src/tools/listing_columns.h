#pragma once
// The columns that file lists put behind a file's name (its size, the date and the time of its
// last change) and the totals that a directory listing ends with.

#include <string_view>

namespace merv {

struct ListingColumns {
  bool date = false;        // 12/15/2010, 3-17-87, 2026-12-22, 15.12.2010
  bool time = false;        // 06:34 PM, 1:10p, 23:59:59
  bool size = false;        // 11258, 305,586, 11258 Bytes
  bool nothingElse = true;  // no word of the text is anything but these

  bool all() const { return date && time && size; }
  // The text is the size, the date and the time alone: it describes nothing.
  bool allAndNothingElse() const { return all() && nothingElse; }
};

// What the blank-separated words of `text` are.
ListingColumns listingColumns(std::string_view text);

// What one word of a listing's columns is: a date, a time, a size, "AM" or "PM" behind a
// time, "Bytes" behind a size, or none of them.
enum class ColumnWord { Date, Time, Size, Meridiem, SizeUnit, Other };
ColumnWord columnWord(std::string_view word);

// A line of a listing's totals: indented, a count first, and nothing but counts and the words
// file(s), files, dir(s), dirs, bytes and free in any case ("       29 file(s)   305,586
// bytes", "  2 Dir(s)  1,234 bytes free", mdir's "        2 files    246 bytes" and
// "    1 454 592 bytes free").
bool isListingTotal(std::string_view line);

}  // namespace merv
