#pragma once
// Numbers written as text, as the keyboard replies and the parameter file give them: an
// optional sign, digits with at most one decimal point, an optional exponent (E or D, either
// case, with an optional sign), an optional closing %, ! or #; or &H and hexadecimal digits,
// &O and octal digits, & and octal digits, giving the 16-bit value written.

#include <cstddef>
#include <string_view>

namespace merv {

struct ScannedNumber {
  double value = 0;         // 0 for an item without digits
  bool outOfRange = false;  // too large for any number, or more digits than 16 bits hold
  std::size_t consumed = 0; // characters taken, skipped ones included
};

// Reads a number from the start of `text`, stopping at the first character that does not fit
// the form. Characters for which `skip` is true are passed over wherever they stand (blanks
// for a keyboard reply; tabs and line feeds in the parameter file).
ScannedNumber scanNumber(std::string_view text, bool (*skip)(char));

}  // namespace merv
