#pragma once
// How a compare line is read before it is classified, for listings of today (options of a
// scripted run): the UTF-8 byte-order mark in front of the first line dropped; the blanks of
// a listing quoted in a document with an indentation of N removed, up to N, so that its
// entries come to column 1 and its headings, indented one more, keep the blank that marks
// them; and for a list of paths, one a line, the name after the last "/" or "\". The report
// still echoes the line as read.

#include <cstddef>
#include <string_view>

namespace merv {

struct LineReading {
  bool dropByteOrderMark = false;
  std::size_t dedent = 0;
  bool paths = false;
  bool changesLines() const { return dropByteOrderMark || dedent != 0 || paths; }
};

// The line (its tabs expanded) as it is to be classified: a part of it. A path that ends in
// "/" or "\" (a folder) gives the empty line, and one that begins with a blank stays as it
// is, so that both are passed through. `firstLine`: the compare file's first.
std::string_view readLineAs(std::string_view line, const LineReading& reading, bool firstLine);

}  // namespace merv
