#pragma once
// Code page 437, the character set of every text inside merv, and its way to and from UTF-8,
// used only at the edges (terminal, file names).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merv {

// The Unicode character that code-page-437 byte `byte` shows as; control codes 1 to 31 and 127
// give their glyphs (☺, ♪, ⌂ ...), 0 gives a blank.
char32_t cp437ToUnicode(std::uint8_t byte);
// The byte of a Unicode character, when code page 437 has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t c);

// The UTF-8 form of one byte's glyph.
std::string_view cp437GlyphUtf8(std::uint8_t byte);
// The UTF-8 form of a whole text, each byte as its glyph.
std::string cp437ToUtf8(std::string_view text);
// The UTF-8 that utf8ToCp437 takes back to `text`: bytes below 128 stand for themselves, the
// others for their characters. For names, which are used as the bytes that were typed.
std::string cp437ToTypedUtf8(std::string_view text);
// Code page 437 from UTF-8 in which each character is one code-page-437 character; nothing
// when a character has no code-page-437 form or the UTF-8 is malformed.
std::optional<std::string> utf8ToCp437(std::string_view text);
// The characters of UTF-8 text; nothing when the UTF-8 is malformed.
std::optional<std::u32string> utf8ToUnicode(std::string_view text);

}  // namespace merv
