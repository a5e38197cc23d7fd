/*
 * Brings a list line into code page 437, judging each line by itself, so one list may mix both
 * encodings.
 */
#include "tools/list_code_page.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "bytes/cp437.h"

namespace merv {

namespace {
constexpr char kStandIn = '?';

bool isAscii(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

Cp437Line inCodePage437(std::string_view line) {
  std::optional<std::u32string> characters;
  // ASCII bytes are the same in both encodings and need no decoding. Invalid UTF-8 leaves
  // `characters` empty as well, and the line is kept byte for byte.
  if (!isAscii(line)) characters = utf8ToUnicode(line);
  if (!characters) return Cp437Line{std::string(line), false};
  Cp437Line converted;
  for (char32_t c : *characters) {
    std::optional<std::uint8_t> byte = unicodeToCp437(c);
    converted.replaced = converted.replaced || !byte;
    converted.text += byte ? static_cast<char>(*byte) : kStandIn;
  }
  return converted;
}

}  // namespace merv
