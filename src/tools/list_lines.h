#pragma once
// The lines of a text list, one after another: LF, CR LF and CR end a line (bytes/line_ends.h
// says why); 1Ah ends the list; bytes 00h are dropped, as merv's own readers drop them; a
// UTF-8 byte-order mark in front is dropped.

#include <string>
#include <string_view>

namespace merv {

class ListLines {
 public:
  explicit ListLines(std::string_view bytes);

  // Puts the next line, without its line end, into `line`; false when the list has no more.
  bool next(std::string& line);

 private:
  std::string_view rest_;
};

}  // namespace merv
