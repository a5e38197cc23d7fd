#pragma once
// The case of letters as merv folds it: a to z and A to Z only. The letters of code page 437
// above 127 (é, Ä ...) keep their case, as a file name on a diskette keeps them.

#include <algorithm>
#include <string>
#include <string_view>

namespace merv {

constexpr bool isSmallLetter(char c) { return c >= 'a' && c <= 'z'; }

constexpr char upperCaseLetter(char c) {
  return isSmallLetter(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the small letters are written, which keeps the loop short on a line's hot path.
inline void foldToUpperCase(std::string& text) {
  for (char& c : text) {
    if (isSmallLetter(c)) c = upperCaseLetter(c);
  }
}

inline std::string upperCased(std::string_view text) {
  std::string upper(text);
  foldToUpperCase(upper);
  return upper;
}

inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return upperCaseLetter(x) == upperCaseLetter(y);
  });
}

}  // namespace merv
