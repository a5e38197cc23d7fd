/*
 * Copies a text byte by byte, putting an escape in place of each byte that a terminal should not
 * receive raw.
 */
#include "run/shown_text.h"

#include <cstdio>

#include "bytes/cp437.h"

namespace merv {

namespace {
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstNonAscii = 0x80;

std::string escaped(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", c);
  return text;
}
}  // namespace

std::string shownText(std::string_view utf8) {
  // One malformed sequence makes the whole text count as malformed: C3h A9h FFh gives
  // \xc3\xa9\xff, though its first two bytes are a valid character.
  const bool wellFormed = utf8ToUnicode(utf8).has_value();
  std::string shown;
  for (char c : utf8) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < kFirstPrintable || byte == kDelete || (!wellFormed && byte >= kFirstNonAscii)) {
      shown += escaped(byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace merv
